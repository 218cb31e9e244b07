// Names written into statements, and the LocalDB checks of the database creation.
#include <gtest/gtest.h>
#include "target/localdb.h"
#include "target/sqlnames.h"

namespace {

TEST(StatementNames, DelimitedNamesAndStringLiterals) {
    struct Case { const char* name; const char* delimited; const char* literal; };
    const Case cases[] = {
        {"kvelmora", "[kvelmora]", "'kvelmora'"},
        {"a]b", "[a]]b]", "'a]b'"},
        {"x]]", "[x]]]]]", "'x]]'"},
        {"it's", "[it's]", "'it''s'"},
        {"[x]; DROP DATABASE y--", "[[x]]; DROP DATABASE y--]", "'[x]; DROP DATABASE y--'"},
        {"", "[]", "''"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DelimitedName(c.name), c.delimited);
        EXPECT_EQ(StringLiteral(c.name), c.literal);
    }
}

TEST(LocalDb, RecognisedOnlyInTheEditorsSpelling) {
    struct Case { const char* connection; bool localDb; };
    const Case cases[] = {
        {"Provider=SQLNCLI11.1;Data Source=(localdb)\\MSSQLLocalDB;Initial Catalog=x", true},
        {"Provider=SQLOLEDB.1;DATA SOURCE=(LocalDB)\\v11.0", true},
        {"Provider=SQLOLEDB.1;Data Source = (localdb)\\v11.0", false},
        {"Provider=SQLOLEDB.1;Data Source=127.0.0.1,1433", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsLocalDb(c.connection), c.localDb) << c.connection;
}

TEST(LocalDb, PlainFileNames) {
    for (const char* name : {"kvelmora", "ko]pie'x", "a b.c", "\xE8\x9A"}) EXPECT_TRUE(IsPlainFileName(name)) << name;
    for (const char* name : {"a\\b", "a/b", "c:", "a*", "a?", "a<", "a>", "a|", "a\"b", "a\tb"})
        EXPECT_FALSE(IsPlainFileName(name)) << name;
}

}  // namespace
