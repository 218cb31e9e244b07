// SELECT as tests use it to read back and tidy: WHERE, ORDER BY, TOP, aggregates, expressions.
#include "EngineTestSupport.h"

namespace standin::test {

class Queries : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        c.Ok("CREATE TABLE m (id int NOT NULL PRIMARY KEY, kod varchar(10) NULL, cena float NULL)\n"
             "INSERT INTO m (id, kod, cena) VALUES (3, 'c', 30.5), (1, 'a', 10), (2, NULL, 20), (4, 'D', NULL)");
    }
    std::vector<int64_t> Ids(const std::string& sql) {
        std::vector<int64_t> ids;
        for (auto& r : c.Rows(sql)) ids.push_back(r[0].i);
        return ids;
    }
};

TEST_F(Queries, WhereOrderTop) {
    using V = std::vector<int64_t>;
    EXPECT_EQ(Ids("SELECT id FROM m"), (V{1, 2, 3, 4}));   // in key order
    EXPECT_EQ(Ids("SELECT id FROM m WHERE kod IS NULL"), (V{2}));
    EXPECT_EQ(Ids("SELECT id FROM m WHERE kod IS NOT NULL AND (cena > 15 OR kod = 'd')"), (V{3, 4}));
    EXPECT_EQ(Ids("SELECT id FROM m WHERE cena <> 10"), (V{2, 3}));   // NULL is neither equal nor unequal
    EXPECT_EQ(Ids("SELECT id FROM m ORDER BY cena DESC"), (V{3, 2, 1, 4}));
    EXPECT_EQ(Ids("SELECT TOP 2 id FROM m ORDER BY id DESC"), (V{4, 3}));
    EXPECT_EQ(Ids("SELECT TOP (1) id FROM m WHERE kod LIKE '[cd]%'"), (V{3}));
    EXPECT_EQ(Ids("SELECT id FROM m WHERE id IN (1, 4) ORDER BY 1 DESC"), (V{4, 1}));
    EXPECT_EQ(Ids("SELECT id AS x FROM m WHERE id BETWEEN 2 AND 3 ORDER BY x"), (V{2, 3}));
}

TEST_F(Queries, Aggregates) {
    auto rows = c.Rows("SELECT COUNT(*), COUNT(kod), MIN(cena), MAX(kod), SUM(id) FROM m");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].i, 4);
    EXPECT_EQ(rows[0][1].i, 3);
    EXPECT_EQ(rows[0][2].f, 10);
    EXPECT_EQ(rows[0][3].s, "D");
    EXPECT_EQ(rows[0][4].i, 10);
    EXPECT_EQ(c.Scalar("SELECT COUNT(*) FROM m WHERE id > 100").i, 0);
    EXPECT_TRUE(c.Scalar("SELECT MAX(id) FROM m WHERE id > 100").null);
    EXPECT_EQ(c.ErrorOf("SELECT id, COUNT(*) FROM m"), 8120);
}

TEST_F(Queries, DoneCarriesTheRowCount) {
    auto events = c.Ok("SELECT id FROM m WHERE id > 1");
    ASSERT_EQ(Dones(events).size(), 1u);
    EXPECT_TRUE(Dones(events)[0].hasCount);
    EXPECT_EQ(Dones(events)[0].count, 3);
    events = c.Ok("UPDATE m SET cena = cena * 2 WHERE cena IS NOT NULL");
    EXPECT_EQ(Dones(events).back().count, 3);
    EXPECT_EQ(c.Scalar("SELECT cena FROM m WHERE id = 3").f, 61);
    events = c.Ok("DELETE FROM m WHERE id >= 3");
    EXPECT_EQ(Dones(events).back().count, 2);
    // NOCOUNT drops the count; SET itself answers nothing.
    events = c.Ok("SET NOCOUNT ON");
    EXPECT_TRUE(Results(events).empty());
    EXPECT_FALSE(Dones(c.Ok("DELETE FROM m WHERE id = 1")).back().hasCount);
}

TEST_F(Queries, ExpressionsWithoutTable) {
    auto rows = c.Rows("SELECT @@TRANCOUNT, DB_NAME(), 12.5, N'ž', -3, 1 + 2 * 3, @@SPID");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].i, 0);
    EXPECT_EQ(rows[0][1].s, "shop");
    EXPECT_EQ(rows[0][2].type.type, SqlType::Decimal);
    EXPECT_EQ(rows[0][2].dec, 125);
    EXPECT_EQ(rows[0][2].type.scale, 1);
    EXPECT_EQ(rows[0][3].s, "ž");
    EXPECT_EQ(rows[0][4].i, -3);
    EXPECT_EQ(rows[0][5].i, 7);
    EXPECT_GT(rows[0][6].i, 0);
    EXPECT_NE(c.Scalar("SELECT @@VERSION").s.find("13.0.6300"), std::string::npos);
}

// A table named with its database is reached from another current database.
TEST_F(Queries, ThreePartNames) {
    c.Ok("USE master");
    EXPECT_EQ(c.Count("shop.dbo.m"), 4);
    c.Ok("INSERT INTO [shop].[dbo].[m] (id, kod) VALUES (9, 'z')");
    c.Ok("DELETE FROM shop.dbo.m WHERE id = 1");
    EXPECT_EQ(c.Count("[shop]..m"), 4);
    EXPECT_EQ(c.Scalar("SELECT DB_NAME()").s, "master");
    EXPECT_EQ(c.ErrorOf("SELECT * FROM nodb.dbo.m"), 208);
    // Inside a transaction the other database's changes commit and roll back with it.
    c.Ok("BEGIN TRAN INSERT INTO shop.dbo.m (id) VALUES (10) ROLLBACK");
    EXPECT_EQ(c.Count("shop.dbo.m"), 4);
    Client other = Connect(*engine);
    other.Ok("DROP DATABASE [shop]");   // nothing holds it after the statements
}

// SET FMTONLY ON describes a result without rows and changes nothing.
TEST_F(Queries, FormatOnly) {
    auto events = c.Ok("SET FMTONLY ON SELECT id, kod FROM m DELETE FROM m SET FMTONLY OFF");
    auto results = Results(events);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].columns.size(), 2u);
    EXPECT_TRUE(results[0].rows.empty());
    EXPECT_EQ(c.Count("m"), 4);
}

}  // namespace standin::test
