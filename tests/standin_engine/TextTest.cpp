// Text under the collation: varchar holds only the code page's characters, comparison ignores
// letter case but not accents.
#include "EngineTestSupport.h"

namespace standin::test {

class Text : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        c.Ok("CREATE TABLE t (id int NOT NULL, v varchar(40) NULL, n nvarchar(40) NULL)");
    }
    std::string Stored(const std::string& column, int id) {
        return c.Scalar("SELECT " + column + " FROM t WHERE id = " + std::to_string(id)).s;
    }
};

TEST_F(Text, VarcharKeepsOnlyTheCodePage) {
    c.Ok("INSERT INTO t (id, v, n) VALUES (1, N'žluťoučký kůň 日本', N'žluťoučký kůň 日本')");
    EXPECT_EQ(Stored("v", 1), "žluťoučký kůň ??");
    EXPECT_EQ(Stored("n", 1), "žluťoučký kůň 日本");
    // A literal without N is varchar text: it loses the same characters before it is stored.
    c.Ok("INSERT INTO t (id, n) VALUES (2, 'ř 日本')");
    EXPECT_EQ(Stored("n", 2), "ř ??");
}

TEST_F(Text, CaseInsensitiveAccentSensitive) {
    c.Ok("INSERT INTO t (id, v) VALUES (1, 'Žluťoučký')");
    EXPECT_EQ(c.Rows("SELECT id FROM t WHERE v = 'žLUŤOUČKÝ'").size(), 1u);
    EXPECT_EQ(c.Rows("SELECT id FROM t WHERE v = 'Zlutoucky'").size(), 0u);
    EXPECT_EQ(c.Rows("SELECT id FROM t WHERE v = 'žluťoučký   '").size(), 1u);   // trailing blanks do not count
    EXPECT_EQ(c.Rows("SELECT id FROM t WHERE v LIKE 'ŽLU%'").size(), 1u);
    EXPECT_EQ(c.Rows("select ID from T where V = 'žluťoučký'").size(), 1u);    // names too
}

// Czech order: accents count after the letters; č ř š ž are letters of their own, ch follows h.
TEST_F(Text, CzechOrder) {
    const char* words[] = {"cena", "čas", "chata", "hrad", "zub", "žák", "sud", "šátek", "rak", "řeka", "Ab", "áb", "ac", "a"};
    int id = 0;
    for (const char* w : words) c.Ok("INSERT INTO t (id, n) VALUES (" + std::to_string(++id) + ", N'" + w + "')");
    std::vector<std::string> got;
    for (auto& r : c.Rows("SELECT n FROM t ORDER BY n, id")) got.push_back(r[0].s);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "Ab", "áb", "ac", "cena", "čas", "hrad", "chata", "rak", "řeka", "sud",
                                             "šátek", "zub", "žák"}));
}

TEST(TextLatin, LatinCodePage) {
    EngineOptions o;
    o.collation = "SQL_Latin1_General_CP1_CI_AS";
    o.codePage = 1252;
    auto engine = Engine::Create(o);
    Client c = Connect(*engine);
    c.Ok("CREATE TABLE t (v varchar(10) NULL) INSERT INTO t (v) VALUES (N'éř')");
    EXPECT_EQ(c.Scalar("SELECT v FROM t").s, "é?");
}

}  // namespace standin::test
