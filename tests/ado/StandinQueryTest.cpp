// TADOQuery through unixODBC, FreeTDS and the stand-in: the four parameter types going
// in, the whole result coming back, and the regional text of each kind of value.
#include "StandinFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using Query = StandinSuite;

// cp1250 bytes of "Příliš žluťoučký kůň úpěl ďábelské ódy".
const char* const kCzech = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1belsk\xE9 \xF3dy";

TDateTime At(int y, int mo, int d, int h, int mi, int s, int ms) {
    TDateTime date = 0, time = 0;
    EXPECT_TRUE(TryEncodeDate(y, mo, d, date));
    EXPECT_TRUE(TryEncodeTime(h, mi, s, ms, time));
    return date < 0 ? date - time : date + time;   // before 1899-12-30 the time counts forward from the day
}

struct Row {
    int id;
    Variant txt, cena, datum;
    const char *txtText, *cenaText, *datumText;
};

TEST_F(Query, FourParameterTypesRoundTrip) {
    auto c = Connect();
    c->Execute("CREATE TABLE vals (id int NOT NULL PRIMARY KEY, txt nvarchar(100) NULL, cena float NULL, datum datetime NULL)");
    const Row rows[] = {
        {1, Variant::fromString(kCzech), Variant::fromFloat(12.5), Variant::fromDateTime(At(2024, 2, 29, 13, 45, 12, 500)),
         kCzech, "12,5", "29.2.2024 13:45:12"},
        // an empty text is stored as an empty text, not as NULL
        {2, Variant::fromString(""), Variant::fromFloat(-1234.25), Variant::fromDateTime(At(2000, 1, 1, 0, 0, 0, 0)),
         "", "-1234,25", "1.1.2000"},
        {3, Variant::null(), Variant::null(), Variant::null(), "", "", ""},
        // values of another kind are converted to the parameter's type
        {4, Variant::fromString("it's \"q\" ; -- /* :x */"), Variant::fromInt(3), Variant::fromString("29.2.2024 13:45:12"),
         "it's \"q\" ; -- /* :x */", "3", "29.2.2024 13:45:12"},
        // before 1899-12-30 a TDateTime is negative while its time of day still counts forward
        {5, Variant::fromString("  blanks kept  "), Variant::fromFloat(1e-7), Variant::fromDateTime(At(1850, 6, 15, 18, 30, 0, 0)),
         "  blanks kept  ", "1E-7", "15.6.1850 18:30:00"},
    };
    TADOQuery ins(c.get());
    for (const auto& r : rows) {
        ins.SQL.SetText("insert into vals (id,txt,cena,datum)values(:idp,:txtp,:cenap,:datump)");
        ins.Parameters().ParamByName("idp").DataType = ftInteger;
        ins.Parameters().ParamByName("idp").Value = Variant::fromInt(r.id);
        ins.Parameters().ParamByName("txtp").DataType = ftString;
        ins.Parameters().ParamByName("txtp").Value = r.txt;
        ins.Parameters().ParamByName("cenap").DataType = ftFloat;
        ins.Parameters().ParamByName("cenap").Value = r.cena;
        ins.Parameters().ParamByName("datump").DataType = ftDateTime;
        ins.Parameters().ParamByName("datump").Value = r.datum;
        ins.ExecSQL();
    }

    TADOQuery q(c.get());
    q.SQL.SetText("select * from vals");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 5);
    ASSERT_EQ(q.FieldCount(), 4);
    EXPECT_EQ(q.Fields(1).FieldName(), "txt");
    int seen = 0;
    for (q.First(); !q.Eof(); q.Next(), ++seen) {
        int id = q.FieldByName("ID").AsInteger();
        ASSERT_TRUE(id >= 1 && id <= 5);
        const Row& r = rows[id - 1];
        SCOPED_TRACE(id);
        EXPECT_EQ(q.FieldByName("id").AsString(), std::to_string(id));
        EXPECT_EQ(q.FieldByName("txt").AsString(), r.txtText);
        EXPECT_EQ(q.FieldByName("txt").IsNull(), r.txt.isNull());
        EXPECT_EQ(q.FieldByName("cena").AsString(), r.cenaText);
        EXPECT_EQ(q.FieldByName("datum").AsString(), r.datumText);
        EXPECT_EQ(q.FieldByName("datum").IsNull(), r.datum.isNull());
    }
    EXPECT_EQ(seen, 5);
    // milliseconds travel in the timestamp's fraction
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("id").AsInteger() == 1) {
            Variant v = q.FieldByName("datum").AsVariant();
            EXPECT_EQ(v.kind, Variant::DateTime);
            EXPECT_NEAR(v.d, At(2024, 2, 29, 13, 45, 12, 500), 0.5 / 86400000.0);
            EXPECT_DOUBLE_EQ(q.FieldByName("cena").AsFloat(), 12.5);
        }
}

// Text longer than one read of the driver (and than varchar(8000)) arrives whole.
TEST_F(Query, LongTextRoundTrips) {
    auto c = Connect();
    c->Execute("CREATE TABLE longtext (id int NOT NULL, txt nvarchar(max) NULL)");
    std::string text;
    for (int i = 0; text.size() < 20000; ++i) text += "\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 " + std::to_string(i) + ";";
    TADOQuery ins(c.get());
    ins.SQL.SetText("insert into longtext (id,txt)values(1,:txtp)");
    ins.Parameters().ParamByName("txtp").DataType = ftString;
    ins.Parameters().ParamByName("txtp").Value = Variant::fromString(text);
    ins.ExecSQL();
    TADOQuery q(c.get());
    q.SQL.SetText("select txt from longtext");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    AnsiString back = q.Fields(0).AsString();
    EXPECT_EQ(back.size(), text.size());
    size_t diff = std::mismatch(back.begin(), back.end(), text.begin(), text.end()).first - back.begin();
    EXPECT_EQ(diff, text.size()) << "first difference at byte " << diff;
}

// Decimal and money values read back exactly, in the regional form without trailing zeros.
TEST_F(Query, DecimalAndMoneyText) {
    auto c = Connect();
    TADOQuery q(c.get());
    q.SQL.SetText("SELECT CAST(12.5 AS money) AS m, CAST(-0.50 AS decimal(10,2)) AS d, CAST(7 AS decimal(5,2)) AS w, "
                  "CAST(NULL AS decimal(5,1)) AS n, CAST(12345678901234567.89 AS decimal(19,2)) AS big");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("m").AsString(), "12,5");
    EXPECT_EQ(q.FieldByName("d").AsString(), "-0,5");
    EXPECT_EQ(q.FieldByName("w").AsString(), "7");
    EXPECT_EQ(q.FieldByName("n").AsString(), "");
    EXPECT_EQ(q.FieldByName("big").AsString(), "12345678901234567,89");
    EXPECT_DOUBLE_EQ(q.FieldByName("m").AsFloat(), 12.5);
}

// The text sent is the lines, each followed by CR LF: a literal that spans two lines
// arrives with CR LF inside it.
TEST_F(Query, LinesAreSentWithCrLf) {
    auto c = Connect();
    c->Execute("CREATE TABLE lines (id int NOT NULL, txt nvarchar(20) NULL)");
    TADOQuery q(c.get());
    q.SQL.Clear();
    q.SQL.Add("insert into lines (id,txt)values(1,'a");
    q.SQL.Add("b')");
    q.ExecSQL();
    q.SQL.SetText("select * from lines");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(1).AsString(), "a\r\nb");
}

// A script as SQL Server's generator writes it, with a time in a comment, runs as it
// stands: the ":22" of the comment is no parameter.
TEST_F(Query, ScriptCommentsHoldNoParameters) {
    auto c = Connect();
    TADOQuery q(c.get());
    q.SQL.Clear();
    q.SQL.Add("/****** Object:  Table [dbo].[gen]    Script Date: 1.2.2024 10:22:33 ******/");
    q.SQL.Add("CREATE TABLE [dbo].[gen] ([id] [int] NOT NULL) -- why not?");
    EXPECT_EQ(q.Parameters().Count(), 0);
    q.ExecSQL();
    q.SQL.SetText("INSERT INTO gen (id) VALUES (:idp) /* at 10:22 */");
    ASSERT_EQ(q.Parameters().Count(), 1);
    q.Parameters().ParamByName("idp").DataType = ftInteger;
    q.Parameters().ParamByName("idp").Value = Variant::fromInt(9);
    q.ExecSQL();
    q.SQL.SetText("SELECT * FROM gen");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields(0).AsString(), "9");
}

// An empty result: no rows, the end at once, and every field reads as NULL and "".
TEST_F(Query, EmptyResultReadsAsNull) {
    auto c = Connect();
    c->Execute("CREATE TABLE empty_t (id int NOT NULL, cena float NULL)");
    TADOQuery q(c.get());
    q.SQL.SetText("select * from empty_t");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Fields(1).IsNull());
    EXPECT_EQ(q.Fields(1).AsString(), "");
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
    EXPECT_THROW(q.Fields(2), EListError);
    EXPECT_THROW(q.FieldByName("nope"), EDatabaseError);
}

// A new text closes the result; Open on a closed connection opens it with the
// connection string it holds.
TEST_F(Query, NewTextClosesAndOpenConnects) {
    TADOConnection c;
    c.SetConnectionString("FILE NAME=" + folder + "/mssql.udl");
    TADOQuery q(&c);
    q.SQL.SetText("SELECT name FROM sys.databases");
    q.Open();
    EXPECT_TRUE(c.Connected());
    EXPECT_TRUE(q.Active());
    bool found = false;
    for (int i = 0; i < q.RecordCount(); ++i, q.Next()) found |= q.Fields(0).AsString() == "adotest";
    EXPECT_TRUE(found);
    q.SQL.SetText("SELECT name FROM sys.databases");
    EXPECT_FALSE(q.Active());
}

}  // namespace
