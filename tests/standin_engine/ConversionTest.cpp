// Implicit conversions on INSERT as SQL Server performs them, with its error numbers.
#include "EngineTestSupport.h"

namespace standin::test {

struct ConversionCase {
    const char* columnType;
    const char* literal;
    const char* expected;   // the stored value as CAST(... AS varchar) shows it, or "" on error
    int error;
};

class Conversions : public ShopFixture {};

// String, number and float values into int, float, decimal, money and varchar columns.
TEST_F(Conversions, IntoTypedColumns) {
    const ConversionCase cases[] = {
        {"int", "''", "0", 0},                       // '' is 0 for int
        {"int", "' 42 '", "42", 0},                  // blanks around the digits are allowed
        {"int", "'-7'", "-7", 0},
        {"int", "'12.5'", "", 245},                  // not an integer
        {"int", "'abc'", "", 245},
        {"int", "12.9", "12", 0},                    // numeric to int truncates
        {"int", "-12.9", "-12", 0},
        {"int", "12.9e0", "12", 0},                  // float to int truncates
        {"int", "3000000000", "", 8115},             // does not fit
        {"float", "''", "0", 0},                     // '' is 0 for float
        {"float", "'12.5'", "12.5", 0},
        {"float", "'12,5'", "", 8114},
        {"float", "12.5", "12.5", 0},
        {"decimal(10,2)", "''", "", 8114},           // '' is an error for decimal
        {"decimal(10,2)", "'12.345'", "12.35", 0},   // rounded to the scale
        {"decimal(10,2)", "12.5", "12.50", 0},
        {"decimal(10,2)", "'x'", "", 8114},
        {"decimal(4,2)", "123.4", "", 8115},         // too many digits before the point
        {"money", "'12.5'", "12.50", 0},
        {"money", "''", "0.00", 0},
        {"varchar(5)", "12.5", "12.5", 0},           // number to string
        {"varchar(5)", "123", "123", 0},
        {"varchar(5)", "'abcdef'", "", 8152},        // too long
        {"varchar(5)", "'abc   '", "abc  ", 0},      // only blanks beyond the length: cut silently
        {"nvarchar(3)", "N'žluť'", "", 8152},
        {"bit", "'true'", "1", 0},
        {"bit", "5", "1", 0},
        {"tinyint", "300", "", 220},
    };
    int n = 0;
    for (const auto& k : cases) {
        std::string table = "conv" + std::to_string(n++);
        c.Ok("CREATE TABLE " + table + " (v " + k.columnType + " NULL)");
        auto events = c.Run("INSERT INTO " + table + " (v) VALUES (" + k.literal + ")");
        auto errors = Errors(events);
        if (k.error) {
            ASSERT_FALSE(errors.empty()) << k.columnType << " <- " << k.literal;
            EXPECT_EQ(errors[0].number, k.error) << k.columnType << " <- " << k.literal << ": " << errors[0].text;
            EXPECT_EQ(c.Count(table), 0);
            continue;
        }
        ASSERT_TRUE(errors.empty()) << k.columnType << " <- " << k.literal << ": " << Describe(events);
        Value v = c.Scalar("SELECT CAST(v AS varchar(40)) FROM " + table);
        EXPECT_EQ(v.s, k.expected) << k.columnType << " <- " << k.literal;
    }
}

// The texts SQL Server gives for the conversion errors.
TEST_F(Conversions, ErrorTexts) {
    c.Ok("CREATE TABLE t (i int NULL, d decimal(10,2) NULL, f float NULL, s varchar(3) NULL)");
    Message m = c.FirstError("INSERT INTO t (i) VALUES ('12.5')");
    EXPECT_EQ(m.text, "Conversion failed when converting the varchar value '12.5' to data type int.");
    EXPECT_EQ(m.severity, 16);
    EXPECT_EQ(m.state, 1);
    m = c.FirstError("INSERT INTO t (d) VALUES ('')");
    EXPECT_EQ(m.text, "Error converting data type varchar to numeric.");
    m = c.FirstError("INSERT INTO t (f) VALUES ('x')");
    EXPECT_EQ(m.text, "Error converting data type varchar to float.");
    m = c.FirstError("INSERT INTO t (s) VALUES ('abcd')");
    EXPECT_EQ(m.number, 8152);
    EXPECT_EQ(m.text, "String or binary data would be truncated.");
    EXPECT_EQ(m.state, 14);
}

// A conversion error aborts the rest of the batch; a truncation ends only its statement.
TEST_F(Conversions, ConversionErrorAbortsBatchTruncationDoesNot) {
    c.Ok("CREATE TABLE t (i int NULL, s varchar(3) NULL)");
    auto events = c.Run("INSERT INTO t (i) VALUES (1)\nINSERT INTO t (i) VALUES ('x')\nINSERT INTO t (i) VALUES (3)");
    ASSERT_EQ(Errors(events).size(), 1u);
    EXPECT_EQ(Errors(events)[0].line, 2);
    EXPECT_EQ(c.Count("t"), 1);
    events = c.Run("INSERT INTO t (s) VALUES ('abcd')\nINSERT INTO t (i) VALUES (4)");
    auto messages = Messages(events);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].number, 8152);
    EXPECT_EQ(messages[1].number, 3621);   // "The statement has been terminated."
    EXPECT_EQ(messages[1].text, "The statement has been terminated.");
    EXPECT_EQ(c.Count("t"), 2);
}

struct DateCase {
    const char* dateformat;
    const char* type;
    const char* text;
    const char* expected;   // "" on error
    int error;
};

// Strings to dates under the session's DATEFORMAT.
TEST_F(Conversions, StringToDateUnderDateFormat) {
    const DateCase cases[] = {
        {"dmy", "datetime", "15.3.2010 14:30:05", "2010-03-15 14:30:05.000", 0},
        {"dmy", "datetime", "15/03/2010", "2010-03-15 00:00:00.000", 0},
        {"dmy", "datetime", "15-03-2010 8:05", "2010-03-15 08:05:00.000", 0},
        {"dmy", "datetime", "15.3.10", "2010-03-15 00:00:00.000", 0},          // two-digit year
        {"dmy", "datetime", "1.1.49", "2049-01-01 00:00:00.000", 0},
        {"dmy", "datetime", "1.1.50", "1950-01-01 00:00:00.000", 0},
        {"dmy", "datetime", "20100315", "2010-03-15 00:00:00.000", 0},         // unseparated is always ymd
        {"dmy", "datetime", "2010-03-15T14:30:05", "2010-03-15 14:30:05.000", 0},
        {"dmy", "datetime", "2010-03-15", "", 242},   // datetime reads y-d-m under dmy: month 15
        {"dmy", "date", "2010-03-15", "2010-03-15 00:00:00.000", 0},           // date reads ISO
        {"dmy", "datetime", "", "1900-01-01 00:00:00.000", 0},
        {"dmy", "datetime", "abc", "", 241},
        {"dmy", "datetime", "31.2.2010", "", 242},
        {"dmy", "datetime", "1.1.1700", "", 242},     // before 1753
        {"dmy", "datetime", "15.3.2010 25:00", "", 241},
        {"dmy", "datetime", "15.3.2010 14:30:05.999", "2010-03-15 14:30:06.000", 0},
        {"dmy", "datetime", "15.3.2010 2:30 PM", "2010-03-15 14:30:00.000", 0},
        {"mdy", "datetime", "3/15/2010", "2010-03-15 00:00:00.000", 0},
        {"mdy", "datetime", "15.3.2010", "", 242},
        {"mdy", "datetime", "2010-03-15", "2010-03-15 00:00:00.000", 0},
        {"ymd", "datetime", "2010.03.15", "2010-03-15 00:00:00.000", 0},
        {"ymd", "datetime", "10/3/15", "2010-03-15 00:00:00.000", 0},
        {"dmy", "smalldatetime", "15.3.2010 14:30:29", "2010-03-15 14:30:00.000", 0},
        {"dmy", "smalldatetime", "15.3.2010 14:30:30", "2010-03-15 14:31:00.000", 0},
        {"dmy", "datetime2", "1.1.1700", "1700-01-01 00:00:00.000", 0},
        {"dmy", "date", "31.2.2010", "", 241},
    };
    int n = 0;
    for (const auto& k : cases) {
        std::string table = "d" + std::to_string(n++);
        c.Ok(std::string("SET DATEFORMAT ") + k.dateformat);
        c.Ok("CREATE TABLE " + table + " (v " + k.type + " NULL)");
        auto events = c.Run("INSERT INTO " + table + " (v) VALUES ('" + k.text + "')");
        auto errors = Errors(events);
        std::string what = std::string(k.dateformat) + " " + k.type + " '" + k.text + "'";
        if (k.error) {
            ASSERT_FALSE(errors.empty()) << what;
            EXPECT_EQ(errors[0].number, k.error) << what << ": " << errors[0].text;
            continue;
        }
        ASSERT_TRUE(errors.empty()) << what << ": " << Describe(events);
        EXPECT_EQ(DateText(c.Scalar("SELECT v FROM " + table)), k.expected) << what;
    }
}

// datetime keeps 1/300 of a second: .000, .003, .007.
TEST_F(Conversions, DateTimeRoundsToThreeHundredthsOfASecond) {
    const std::pair<const char*, const char*> cases[] = {
        {"00:00:00.001", "00:00:00.000"}, {"00:00:00.002", "00:00:00.003"}, {"00:00:00.004", "00:00:00.003"},
        {"00:00:00.005", "00:00:00.007"}, {"00:00:00.008", "00:00:00.007"}, {"00:00:00.009", "00:00:00.010"},
        {"23:59:59.999", "00:00:00.000"},
    };
    c.Ok("SET DATEFORMAT ymd CREATE TABLE t (v datetime NULL)");
    for (auto& [in, out] : cases) {
        c.Ok("DELETE FROM t INSERT INTO t (v) VALUES ('2010-03-15 " + std::string(in) + "')");
        std::string got = DateText(c.Scalar("SELECT v FROM t"));
        EXPECT_EQ(got.substr(11), out) << in;
    }
    EXPECT_EQ(DateText(c.Scalar("SELECT v FROM t")).substr(0, 10), "2010-03-16");   // .999 carried into the next day
    Message m = c.FirstError("SET DATEFORMAT dmy INSERT INTO t (v) VALUES ('1.1.1700')");
    EXPECT_EQ(m.text, "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.");
    m = c.FirstError("INSERT INTO t (v) VALUES ('not a date')");
    EXPECT_EQ(m.text, "Conversion failed when converting date and/or time from character string.");
}

// Parameters arrive typed, as sp_executesql passes them.
TEST_F(Conversions, ParametersOfEachType) {
    c.Ok("CREATE TABLE t (i int NULL, s nvarchar(20) NULL, d decimal(10,2) NULL, f float NULL, w datetime NULL)");
    std::vector<Parameter> params(5);
    params[0].name = "@P1";
    params[0].declaredType = "int";
    params[0].value.null = false;
    params[0].value.type.type = SqlType::Int;
    params[0].value.i = 12;
    params[1].name = "@P2";
    params[1].declaredType = "varchar(8000)";
    params[1].value.null = false;
    params[1].value.type.type = SqlType::VarChar;
    params[1].value.type.length = 8000;
    params[1].value.s = "x'y \"z\"";
    params[2].name = "@P3";
    params[2].declaredType = "float";
    params[2].value.null = false;
    params[2].value.type.type = SqlType::Float;
    params[2].value.f = 12.5;
    params[3] = params[2];
    params[3].name = "@P4";
    params[4].name = "@P5";
    params[4].declaredType = "datetime2";
    params[4].value.null = false;
    params[4].value.type.type = SqlType::DateTime2;
    params[4].value.type.scale = 7;
    params[4].value.dt.days = 40250;                   // 2010-03-15
    params[4].value.dt.ticks = 52205250LL * 10000;     // 14:30:05.250
    auto events = c.session->ExecuteWithParameters("insert into t (i,s,d,f,w) values(@P1,@P2,@P3,@P4,@P5)", params);
    ASSERT_TRUE(Errors(events).empty()) << Describe(events);
    ASSERT_EQ(Dones(events).size(), 1u);
    EXPECT_TRUE(Dones(events)[0].hasCount);
    EXPECT_EQ(Dones(events)[0].count, 1);
    auto rows = c.Rows("SELECT i, s, CAST(d AS varchar(20)), f, w FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].i, 12);
    EXPECT_EQ(rows[0][1].s, "x'y \"z\"");
    EXPECT_EQ(rows[0][2].s, "12.50");
    EXPECT_EQ(rows[0][3].f, 12.5);
    EXPECT_EQ(DateText(rows[0][4]), "2010-03-15 14:30:05.250");
    // The zero date-time 1899-12-30 is inside datetime's range.
    params[4].value.dt.days = -2;
    params[4].value.dt.ticks = 0;
    events = c.session->ExecuteWithParameters("insert into t (i,s,d,f,w) values(@P1,@P2,@P3,@P4,@P5)", params);
    EXPECT_TRUE(Errors(events).empty()) << Describe(events);
    // Before 1753 it is not.
    params[4].value.dt.days = -60000;
    events = c.session->ExecuteWithParameters("insert into t (i,s,d,f,w) values(@P1,@P2,@P3,@P4,@P5)", params);
    ASSERT_FALSE(Errors(events).empty());
    EXPECT_EQ(Errors(events)[0].text,
              "The conversion of a datetime2 data type to a datetime data type resulted in an out-of-range value.");
}

}  // namespace standin::test
