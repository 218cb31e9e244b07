// The statement text of a TADOQuery: which ":name" are placeholders, what is sent in
// their place, and the parameter list that the text rebuilds.
#include <gtest/gtest.h>
#include "platform/ado/AdoImpl.h"

namespace {

struct Case {
    const char* text;
    const char* sent;
    std::vector<AnsiString> names;
    std::vector<int> positions;
};

TEST(Placeholders, FoundOutsideQuotesOnly) {
    const Case cases[] = {
        {"insert into t (a,b)values(:ap,:bp)", "insert into t (a,b)values(?,?)", {"ap", "bp"}, {0, 1}},
        {"select ':x', \"a:y\", [b:z] from t where c=:c", "select ':x', \"a:y\", [b:z] from t where c=?", {"c"}, {0}},
        {"select 'it''s :no' + :yes", "select 'it''s :no' + ?", {"yes"}, {0}},
        {"select [a]]:b] , :c", "select [a]]:b] , ?", {"c"}, {0}},
        {"GRANT SELECT ON SCHEMA::dbo TO x", "GRANT SELECT ON SCHEMA::dbo TO x", {}, {}},
        {"values(:a,:A,:b,:a)", "values(?,?,?,?)", {"a", "b"}, {0, 0, 1, 0}},
        {"x = : y, t = '12:30', :", "x = : y, t = '12:30', :", {}, {}},
        {"values(:cena_1,\r\n:poznámka)\r\n", "values(?,\r\n?)\r\n", {"cena_1", "poznámka"}, {0, 1}},
        {"select 'unclosed :p", "select 'unclosed :p", {}, {}},
        // comments hold no placeholders (and nest), as the driver and the server see them
        {"/****** Object:  Table [dbo].[t]    Script Date: 1.2.2024 10:22:33 ******/\r\nselect :a",
         "/****** Object:  Table [dbo].[t]    Script Date: 1.2.2024 10:22:33 ******/\r\nselect ?", {"a"}, {0}},
        {"select :a -- at 10:22\r\n, :b /* x /* :y */ :z */ , :c",
         "select ? -- at 10:22\r\n, ? /* x /* :y */ :z */ , ?", {"a", "b", "c"}, {0, 1, 2}},
        {"select 1 - -:a, 2/ *:b", "select 1 - -?, 2/ *?", {"a", "b"}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<AnsiString> names;
        std::vector<int> positions;
        AnsiString sent;
        ParsePlaceholders(c.text, names, positions, sent);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(positions, c.positions);
    }
}

// Assigning the text rebuilds the list: every parameter untyped and without a value,
// also when the same text is assigned again (as a table copy does for every row).
TEST(Placeholders, TextRebuildsUntypedParameters) {
    TADOQuery q;
    q.SQL.SetText("insert into t (a,b)values(:ap,:bp)");
    ASSERT_EQ(q.Parameters().Count(), 2);
    q.Parameters().ParamByName("AP").DataType = ftInteger;
    q.Parameters().ParamByName("ap").Value = Variant::fromInt(7);
    EXPECT_EQ(q.Parameters()[0].Value.i, 7);
    q.SQL.SetText("insert into t (a,b)values(:ap,:bp)");
    EXPECT_EQ(q.Parameters()[0].DataType, ftUnknown);
    EXPECT_TRUE(q.Parameters()[0].Value.isNull());
    q.SQL.Clear();
    q.SQL.Add("update t set a=:x");
    q.SQL.Add("where b=:y and c=:x");
    ASSERT_EQ(q.Parameters().Count(), 2);
    EXPECT_EQ(q.Parameters()[1].Name, "y");
    q.SQL.Clear();
    EXPECT_EQ(q.Parameters().Count(), 0);
}

TEST(Placeholders, UnknownParameterNamesItself) {
    TADOQuery q;
    q.SQL.SetText("select :a");
    try {
        q.Parameters().ParamByName("cenap");
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.Message()), "Parameter 'cenap' not found");
    }
}

TEST(Placeholders, QueryWithoutConnectionFails) {
    TADOQuery q;
    q.SQL.SetText("select 1");
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    EXPECT_THROW(q.Open(), EDatabaseError);
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.RecordCount(), EDatabaseError);
}

}  // namespace
