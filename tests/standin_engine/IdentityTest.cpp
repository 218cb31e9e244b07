// Identity columns and SET IDENTITY_INSERT, with SQL Server's errors.
#include "EngineTestSupport.h"

namespace standin::test {

class Identity : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        c.Ok("CREATE TABLE [dbo].[material]([id] [int] IDENTITY(1,1) NOT NULL, [nazev] [nvarchar](50) NULL, "
             "CONSTRAINT [PK_material] PRIMARY KEY CLUSTERED ([id] ASC))\n"
             "CREATE TABLE [dbo].[users]([userid] [int] IDENTITY(100,5) NOT NULL, [jmeno] [nvarchar](50) NULL)");
    }
    std::vector<int64_t> Ids(const std::string& sql) {
        std::vector<int64_t> ids;
        for (auto& r : c.Rows(sql)) ids.push_back(r[0].i);
        return ids;
    }
};

TEST_F(Identity, GeneratedFromSeedByIncrement) {
    c.Ok("INSERT INTO users (jmeno) VALUES ('a') INSERT INTO users (jmeno) VALUES ('b')");
    EXPECT_EQ(Ids("SELECT userid FROM users ORDER BY userid"), (std::vector<int64_t>{100, 105}));
}

TEST_F(Identity, ExplicitValueNeedsIdentityInsert) {
    Message m = c.FirstError("INSERT INTO material (id, nazev) VALUES (5, 'x')");
    EXPECT_EQ(m.number, 544);
    EXPECT_EQ(m.severity, 16);
    EXPECT_EQ(m.state, 1);
    EXPECT_EQ(m.text, "Cannot insert explicit value for identity column in table 'material' when IDENTITY_INSERT is set to OFF.");
    EXPECT_EQ(c.Count("material"), 0);
}

TEST_F(Identity, IdentityInsertNeedsColumnList) {
    c.Ok("SET IDENTITY_INSERT dbo.material ON");
    Message m = c.FirstError("INSERT INTO material VALUES (5, 'x')");
    EXPECT_EQ(m.number, 8101);
    EXPECT_EQ(m.text, "An explicit value for the identity column in table 'material' can only be specified when a column "
                      "list is used and IDENTITY_INSERT is ON.");
    // With it on, the identity column must be given.
    EXPECT_EQ(c.ErrorOf("INSERT INTO material (nazev) VALUES ('x')"), 545);
}

TEST_F(Identity, NextValueContinuesAboveTheHighestExplicitOne) {
    c.Ok("SET IDENTITY_INSERT dbo.material ON");
    c.Ok("INSERT INTO material (id, nazev) VALUES (10, 'a')");
    c.Ok("INSERT INTO material (id, nazev) VALUES (3, 'b')");
    c.Ok("SET IDENTITY_INSERT dbo.material Off");   // any letter case
    c.Ok("INSERT INTO material (nazev) VALUES ('c')");
    EXPECT_EQ(Ids("SELECT id FROM material ORDER BY id"), (std::vector<int64_t>{3, 10, 11}));
    EXPECT_EQ(c.Scalar("SELECT @@IDENTITY").dec, 11);
}

TEST_F(Identity, OnlyOneTablePerSession) {
    c.Ok("SET IDENTITY_INSERT dbo.material ON");
    c.Ok("SET IDENTITY_INSERT dbo.material ON");   // again for the same table is fine
    Message m = c.FirstError("SET IDENTITY_INSERT dbo.users ON");
    EXPECT_EQ(m.number, 8107);
    EXPECT_EQ(m.text, "IDENTITY_INSERT is already ON for table 'shop.dbo.material'. Cannot perform SET operation for table 'dbo.users'.");
    c.Ok("SET IDENTITY_INSERT dbo.material OFF");
    c.Ok("SET IDENTITY_INSERT dbo.users ON");
    // Another session has its own setting.
    Client other = Connect(*engine, "shop");
    EXPECT_EQ(other.ErrorOf("INSERT INTO users (userid, jmeno) VALUES (1, 'x')"), 544);
}

TEST_F(Identity, MissingTableOrNoIdentity) {
    Message m = c.FirstError("SET IDENTITY_INSERT dbo.nothere ON");
    EXPECT_EQ(m.number, 1088);
    EXPECT_EQ(m.text, "Cannot find the object \"dbo.nothere\" because it does not exist or you do not have permissions.");
    c.Ok("CREATE TABLE plain (a int)");
    EXPECT_EQ(c.ErrorOf("SET IDENTITY_INSERT plain ON"), 8106);
}

TEST_F(Identity, TruncateRestartsAtTheSeed) {
    c.Ok("INSERT INTO users (jmeno) VALUES ('a') INSERT INTO users (jmeno) VALUES ('b')");
    c.Ok("TRUNCATE TABLE users");
    EXPECT_EQ(c.Count("users"), 0);
    c.Ok("INSERT INTO users (jmeno) VALUES ('c')");
    EXPECT_EQ(Ids("SELECT userid FROM users"), (std::vector<int64_t>{100}));
    // DELETE does not restart it.
    c.Ok("DELETE FROM users INSERT INTO users (jmeno) VALUES ('d')");
    EXPECT_EQ(Ids("SELECT userid FROM users"), (std::vector<int64_t>{105}));
}

// Identity values are not given back when the transaction that took them rolls back.
TEST_F(Identity, RollbackLeavesAGap) {
    c.Ok("INSERT INTO users (jmeno) VALUES ('a')");
    c.Ok("BEGIN TRAN INSERT INTO users (jmeno) VALUES ('b') ROLLBACK");
    EXPECT_EQ(c.ErrorOf("INSERT INTO users (userid, jmeno) VALUES (1, 'x')"), 544);   // a failed statement takes none
    c.Ok("INSERT INTO users (jmeno) VALUES ('c')");
    EXPECT_EQ(Ids("SELECT userid FROM users ORDER BY userid"), (std::vector<int64_t>{100, 110}));
    EXPECT_EQ(c.Scalar("SELECT IDENT_CURRENT('users')").dec, 110);
    // TRUNCATE still starts again at the seed.
    c.Ok("TRUNCATE TABLE users INSERT INTO users (jmeno) VALUES ('d')");
    EXPECT_EQ(Ids("SELECT userid FROM users"), (std::vector<int64_t>{100}));
}

}  // namespace standin::test
