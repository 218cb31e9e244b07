// The source date rule: stored date texts of the old files, read through a real file
// under Czech settings (d.M.yyyy, H:mm:ss), as parameter mode sends them (the value,
// with milliseconds) and as literal mode writes them (the text form).
#include "SourceFile.h"
#include "asqlite3/SourceDateRule.h"

namespace {

using SourceDates = SourceFileTest;

const std::string kZero = "1899-12-30 00:00:00.000";

TEST_F(SourceDates, StoredTextsBecomeValuesAndTextForms) {
    const struct {
        const char* declared;
        const char* stored;       // an SQL literal
        std::string value;        // AsDateTime
        std::string variant;      // AsVariant: the value, or "null"
        std::string text;         // AsString
    } cases[] = {
        {"datetime", "'2010-03-15 14:30:05.250'", "2010-03-15 14:30:05.250", "2010-03-15 14:30:05.250", "15.3.2010 14:30:05"},
        {"datetime", "'2010-03-15'", "2010-03-15 00:00:00.000", "2010-03-15 00:00:00.000", "15.3.2010"},
        {"datetime", "'2010-03-15 00:00:00.500'", "2010-03-15 00:00:00.500", "2010-03-15 00:00:00.500", "15.3.2010"},
        {"datetime", "''", kZero, kZero, "30.12.1899"},
        {"datetime", "'2010-03-15 1'", kZero, kZero, "30.12.1899"},           // cut after the hour
        {"datetime", "'2010-13-01'", kZero, kZero, "30.12.1899"},
        {"datetime", "'2010/03/15'", "2010-03-15 00:00:00.000", "2010-03-15 00:00:00.000", "15.3.2010"},
        {"datetime", "NULL", kZero, "null", ""},
        {"datetime", "'2009-11-02 08:15:00'", "2009-11-02 08:15:00.000", "2009-11-02 08:15:00.000", "2.11.2009 8:15:00"},
        {"datetime", "'2010-03-15 14:30'", "2010-03-15 14:30:00.000", "2010-03-15 14:30:00.000", "15.3.2010 14:30:00"},
        {"datetime", "'1800-01-01 06:00'", "1800-01-01 06:00:00.000", "1800-01-01 06:00:00.000", "1.1.1800 6:00:00"},
        {"datetime", "'0000-01-01'", kZero, kZero, "30.12.1899"},
        {"datetime", "'15.03.2010'", kZero, kZero, "30.12.1899"},
        {"datetime", "40252", kZero, kZero, "30.12.1899"},                     // a number is shorter than 10 characters
        // By position: a 20-character text has no milliseconds at 21-23, and ".5" is 5 ms.
        {"datetime", "'2010-03-15T14:30:05Z'", kZero, kZero, "30.12.1899"},
        {"datetime", "'2010-03-15 14:30:05.5'", "2010-03-15 14:30:05.005", "2010-03-15 14:30:05.005", "15.3.2010 14:30:05"},
        {"TIMESTAMP", "'2010-03-15 14:30:05.250'", "2010-03-15 14:30:05.250", "2010-03-15 14:30:05.250", "15.3.2010 14:30:05"},
        {"timestamp", "NULL", kZero, "null", ""},
        {"date", "'   '", "1900-01-01 00:00:00.000", "1900-01-01 00:00:00.000", "1.1.1900"},
        {"date", "''", "1900-01-01 00:00:00.000", "1900-01-01 00:00:00.000", "1.1.1900"},
        {"date", "'15-03-2010'", "2010-03-15 00:00:00.000", "2010-03-15 00:00:00.000", "15.3.2010"},
        {"date", "'2010-03-15'", "2010-03-15 00:00:00.000", "2010-03-15 00:00:00.000", "15.3.2010"},
        {"date", "' 2010-03-15 '", "2010-03-15 00:00:00.000", "2010-03-15 00:00:00.000", "15.3.2010"},
        {"date", "'2010.3.15'", "2010-03-15 00:00:00.000", "2010-03-15 00:00:00.000", "15.3.2010"},
        {"date", "NULL", kZero, "null", ""},
        {"time", "'14:30:05.250'", "1899-12-30 14:30:05.000", "1899-12-30 14:30:05.000", "14:30:05"},
        {"time", "'2010-03-15 08:05'", "1899-12-30 08:05:00.000", "1899-12-30 08:05:00.000", "8:05:00"},
        {"time", "'00:00:00.500'", kZero, kZero, "0:00:00"},
        {"time", "'25:00'", kZero, kZero, "0:00:00"},
        {"time", "'odpoledne'", kZero, kZero, "0:00:00"},
        {"time", "NULL", kZero, "null", ""},
    };
    std::string sql;
    for (size_t i = 0; i < std::size(cases); ++i)
        sql += "create table c" + std::to_string(i) + "(x " + cases[i].declared + ");insert into c" +
               std::to_string(i) + " values(" + cases[i].stored + ");";
    OpenSource(sql);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        Select("select x from c" + std::to_string(i));
        TField& field = query.Fields(0);
        const Variant variant = field.AsVariant();
        const std::string label = std::string(c.declared) + " " + c.stored;
        EXPECT_EQ(Stamp(field.AsDateTime()), c.value) << label;
        if (c.variant == "null") {
            EXPECT_TRUE(variant.isNull()) << label;
        } else {
            EXPECT_EQ(variant.kind, Variant::DateTime) << label;
            EXPECT_EQ(Stamp(variant.d), c.variant) << label;
        }
        EXPECT_EQ(field.AsString(), c.text) << label;
    }
}

TEST_F(SourceDates, UnreadableDateColumnFailsTheOpen) {
    OpenSource("create table opravy(cislozakazky integer, datumprijeti date);"
               "insert into opravy values(1, '2010-03-15'), (2, '15-03-2010'), (3, '2010-03-15 10:00');"
               "create table jina(d date); insert into jina values('15.3.2010');"
               "create table cas(d datetime, t time); insert into cas values('nic', 'nic');");
    const struct { const char* statement; const char* message; } cases[] = {
        {"select * from opravy", "'2010-03-15 10:00' is not a valid date"},   // the third row fails the whole open
        {"select * from jina", "'15.3.2010' is not a valid date"},            // the display form is none of the three
    };
    for (const auto& c : cases) {
        try {
            Select(c.statement);
            ADD_FAILURE() << c.statement;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_FALSE(query.Active());
        EXPECT_EQ(query.RecordCount(), 0);
    }
    // Date-time and time columns never fail.
    Select("select * from cas");
    EXPECT_EQ(query.RecordCount(), 1);
}

TEST_F(SourceDates, DateFormsFollowTheDateSeparator) {
    const struct { char separator; const char* text; bool readable; std::string value; } cases[] = {
        {'.', "2010.03.15", true, "2010-03-15 00:00:00.000"},
        {'/', "2010/03/15", true, "2010-03-15 00:00:00.000"},
        {'/', "2010.03.15", false, ""},
        {'-', "2010-03-15", true, "2010-03-15 00:00:00.000"},
        {'.', "15-03-2010", true, "2010-03-15 00:00:00.000"},
        {'.', "1-3-2010", true, "2010-03-01 00:00:00.000"},
        {'.', "31-02-2010", false, ""},
        {'.', "2010-02-30", false, ""},
        {'.', "2010-03-15x", false, ""},
        {'.', "15-03-2010 10:00", false, ""},
        {'.', "\t\r\n", true, "1900-01-01 00:00:00.000"},
    };
    for (const auto& c : cases) {
        TDateTime value = -7;
        EXPECT_EQ(TrySourceDateValue(c.text, c.separator, value), c.readable) << c.text << " " << c.separator;
        if (c.readable) EXPECT_EQ(Stamp(value), c.value) << c.text;
    }
}

TEST_F(SourceDates, TimeColumnUsesTheTimeSeparator) {
    EXPECT_EQ(Stamp(SourceTimeValue("14-30-05", '-')), "1899-12-30 14:30:05.000");
    EXPECT_EQ(Stamp(SourceTimeValue("14:30:05", '-')), kZero);
    EXPECT_EQ(Stamp(SourceTimeValue("9:5", ':')), "1899-12-30 09:05:00.000");
    EXPECT_EQ(Stamp(SourceTimeValue("14:30:05:01", ':')), kZero);
    EXPECT_EQ(Stamp(SourceTimeValue("", ':')), kZero);
}

}  // namespace
