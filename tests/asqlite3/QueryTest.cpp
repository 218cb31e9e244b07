// The source query: the held result, the cursor, column lookup, and statement errors.
#include "SourceFile.h"

namespace {

using Query = SourceFileTest;

template <typename Error, typename Action>
std::string ErrorMessage(Action action) {
    try {
        action();
    } catch (const Error& e) {
        return e.Message();
    }
    ADD_FAILURE() << "no error of the expected class";
    return {};
}

TEST_F(Query, CursorWalksTheWholeHeldResult) {
    OpenSource("create table material(id integer, nazev varchar(20));"
               "insert into material values(1, 'a'), (2, 'b'), (3, 'c');");
    query.SQL.Add("select *");
    query.SQL.Add("from material order by id");   // lines joined with CR LF
    query.Open();
    EXPECT_TRUE(query.Active());
    EXPECT_EQ(query.RecordCount(), 3);
    EXPECT_EQ(query.FieldCount(), 2);
    std::string seen;
    for (query.First(); !query.Eof(); query.Next()) seen += query.FieldByName("nazev").AsString();
    EXPECT_EQ(seen, "abc");
    // Past the end the cursor stays on the last row.
    query.Next();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.Fields(0).AsInteger(), 3);
    query.First();
    EXPECT_FALSE(query.Eof());
    EXPECT_EQ(query.Fields(0).AsInteger(), 1);
}

TEST_F(Query, EmptyResultHasNoRowsAndReadsAsNull) {
    OpenSource("create table material(id integer, nazev varchar(20));");
    Select("select * from material");
    EXPECT_TRUE(query.Active());
    EXPECT_EQ(query.RecordCount(), 0);
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.FieldCount(), 2);
    EXPECT_TRUE(query.Fields(1).IsNull());
    EXPECT_EQ(query.Fields(1).AsString(), "");
}

TEST_F(Query, NewStatementTextClosesTheResult) {
    OpenSource("create table t(x integer); insert into t values(1);");
    Select("select * from t");
    ASSERT_TRUE(query.Active());
    query.SQL.Clear();
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.RecordCount(), 0);
    EXPECT_EQ(query.FieldCount(), 0);
    query.SQL.Add("select x, x + 1 as y from t");
    query.Open();
    EXPECT_EQ(query.FieldByName("y").AsInteger(), 2);
}

TEST_F(Query, ColumnLookupByNameAndPosition) {
    OpenSource("create table t(Nazev varchar(20), cena float); insert into t values('kabel', 12.5);");
    Select("select * from t");
    EXPECT_EQ(query.FieldByName("NAZEV").AsString(), "kabel");
    EXPECT_EQ(query.FieldByName("nazev").FieldName(), "Nazev");
    EXPECT_EQ(&query.FieldByName("CENA"), &query.Fields(1));
    EXPECT_EQ(ErrorMessage<EDatabaseError>([&] { query.FieldByName("pocet"); }), "Field 'pocet' not found");
    EXPECT_EQ(ErrorMessage<EListError>([&] { query.Fields(2); }), "List index out of bounds (2)");
    EXPECT_EQ(ErrorMessage<EListError>([&] { query.Fields(-1); }), "List index out of bounds (-1)");
}

TEST_F(Query, StatementErrorsCarrySQLitesMessage) {
    OpenSource("create table t(x integer);");
    EXPECT_EQ(ErrorMessage<EDatabaseError>([&] { Select("select * from material"); }), "no such table: material");
    EXPECT_FALSE(query.Active());
    EXPECT_NE(ErrorMessage<EDatabaseError>([&] { Select("selec * from t"); }).find("syntax error"), std::string::npos);
    TASQLite3DB closed;
    TASQLite3Query unconnected(&closed);
    unconnected.SQL.Add("select 1");
    EXPECT_THROW(unconnected.Open(), EDatabaseError);
    TASQLite3Query orphan;
    orphan.SQL.Add("select 1");
    EXPECT_THROW(orphan.Open(), EDatabaseError);
}

TEST_F(Query, LargeValuesAndManyRowsReadBackExactly) {
    // Enough text to fill several blocks of the result's store, one value larger than a
    // block, and rows of every length around it.
    OpenSource("create table t(id integer, popis text, kod varchar(8));"
               "with recursive n(i) as (select 0 union all select i + 1 from n where i < 19999)"
               " insert into t select i, substr(hex(zeroblob(200)), 1, i % 400) || i, 'k' || i from n;"
               "insert into t values(20000, hex(zeroblob(1500000)), 'velky');"
               "insert into t values(20001, 'za velkym', 'posledni');");
    Select("select * from t order by id");
    ASSERT_EQ(query.RecordCount(), 20002);
    int mismatches = 0;
    for (int i = 0; !query.Eof(); ++i, query.Next()) {
        std::string popis, kod;
        if (i < 20000) {
            popis = std::string(std::min(i % 400, 400), '0') + std::to_string(i);
            kod = ("k" + std::to_string(i)).substr(0, 8);
        } else if (i == 20000) {
            popis = std::string(3000000, '0');
            kod = "velky";
        } else {
            popis = "za velkym";
            kod = "posledni";
        }
        mismatches += query.Fields(0).AsInteger() != i || query.Fields(1).AsString() != popis ||
                      query.Fields(2).AsString() != kod;
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
