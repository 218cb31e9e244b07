// CREATE / ALTER / DROP TABLE and indexes: the catalogue's rules and SQL Server's errors.
#include "EngineTestSupport.h"

namespace standin::test {

class Ddl : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        c.Ok("CREATE TABLE parent (id int NOT NULL CONSTRAINT PK_parent PRIMARY KEY, code varchar(5) NULL)\n"
             "CREATE TABLE child (id int NOT NULL, parent_id int NULL CONSTRAINT FK_child REFERENCES parent (id),"
             " x varchar(5) NULL CONSTRAINT CK_child_x CHECK (x <> 'bad'))");
    }
};

TEST_F(Ddl, RefusedDefinitions) {
    struct Case { const char* sql; int number; int follow; };
    const Case cases[] = {
        {"CREATE TABLE parent (a int)", 2714, 0},
        {"CREATE TABLE t1 (a int, A int)", 2705, 0},
        {"CREATE TABLE t2 (a int PRIMARY KEY, b int PRIMARY KEY)", 8110, 1750},
        {"CREATE TABLE t3 (a int CONSTRAINT FK_t3 REFERENCES nope (id))", 1767, 1750},
        {"CREATE TABLE t4 (a int CONSTRAINT FK_t4 REFERENCES parent (code))", 1776, 1750},
        {"CREATE TABLE t5 (a int CONSTRAINT PK_parent PRIMARY KEY)", 2714, 1750},
        {"CREATE TABLE t6 (a int IDENTITY(1,1), b int IDENTITY(1,1))", 2744, 0},
        {"CREATE TABLE t7 (a nvarchar(5000))", 2717, 0},
        {"CREATE TABLE t8 (a blob)", 2715, 0},
        {"ALTER TABLE parent ADD CONSTRAINT DF_x DEFAULT (0) FOR nope", 1752, 1750},
        {"ALTER TABLE child NOCHECK CONSTRAINT FK_nope", 4917, 4916},
        {"ALTER TABLE child DROP CONSTRAINT nope", 3728, 3727},
        {"DROP TABLE nope", 3701, 0},
        {"DROP TABLE parent", 3726, 0},
    };
    for (auto& k : cases) {
        auto events = c.Run(k.sql);
        auto errors = Errors(events);
        ASSERT_FALSE(errors.empty()) << k.sql;
        EXPECT_EQ(errors[0].number, k.number) << k.sql << ": " << errors[0].text;
        if (k.follow) {
            ASSERT_EQ(errors.size(), 2u) << k.sql;
            EXPECT_EQ(errors[1].number, k.follow) << k.sql;
        }
    }
    EXPECT_EQ(c.FirstError("DROP TABLE nope").text,
              "Cannot drop the table 'nope', because it does not exist or you do not have permission.");
    EXPECT_EQ(c.FirstError("DROP TABLE parent").text,
              "Could not drop object 'parent' because it is referenced by a FOREIGN KEY constraint.");
    EXPECT_EQ(c.Rows("SELECT * FROM INFORMATION_SCHEMA.TABLES").size(), 2u);
}

TEST_F(Ddl, CheckConstraint) {
    Message m = c.FirstError("INSERT INTO child (id, x) VALUES (1, 'bad')");
    EXPECT_EQ(m.number, 547);
    EXPECT_EQ(m.text, "The INSERT statement conflicted with the CHECK constraint \"CK_child_x\". The conflict occurred in "
                      "database \"shop\", table \"dbo.child\", column 'x'.");
    c.Ok("INSERT INTO child (id, x) VALUES (1, NULL)");   // unknown is not false
}

TEST_F(Ddl, UniqueIndexAndKeysOnExistingRows) {
    c.Ok("INSERT INTO parent (id, code) VALUES (1, 'a'), (2, 'A')");
    Message m = c.FirstError("CREATE UNIQUE INDEX IX_code ON parent (code)");
    EXPECT_EQ(m.number, 1505);
    EXPECT_NE(m.text.find("The duplicate key value is (a)."), std::string::npos) << m.text;
    c.Ok("UPDATE parent SET code = 'b' WHERE id = 2");
    c.Ok("CREATE UNIQUE NONCLUSTERED INDEX IX_code ON parent (code ASC)");
    EXPECT_EQ(c.ErrorOf("CREATE INDEX IX_code ON parent (id)"), 1913);
    m = c.FirstError("INSERT INTO parent (id, code) VALUES (3, 'B')");
    EXPECT_EQ(m.number, 2601);
    EXPECT_EQ(m.text, "Cannot insert duplicate key row in object 'dbo.parent' with unique index 'IX_code'. The duplicate "
                      "key value is (B).");
    c.Ok("DROP INDEX IX_code ON parent");
    c.Ok("INSERT INTO parent (id, code) VALUES (3, 'B')");
    c.Ok("ALTER TABLE child ADD CONSTRAINT UQ_child UNIQUE (id)");
    c.Ok("INSERT INTO child (id) VALUES (1)");
    EXPECT_EQ(c.FirstError("INSERT INTO child (id) VALUES (1)").text,
              "Violation of UNIQUE KEY constraint 'UQ_child'. Cannot insert duplicate key in object 'dbo.child'. "
              "The duplicate key value is (1).");
}

// A UNIQUE constraint takes one NULL, as it takes one of any other value.
TEST_F(Ddl, UniqueTakesOneNull) {
    c.Ok("CREATE TABLE u (id int NOT NULL, code varchar(5) NULL CONSTRAINT UQ_code UNIQUE)");
    c.Ok("INSERT INTO u (id, code) VALUES (1, NULL)");
    Message m = c.FirstError("INSERT INTO u (id, code) VALUES (2, NULL)");
    EXPECT_EQ(m.number, 2627);
    EXPECT_EQ(m.text, "Violation of UNIQUE KEY constraint 'UQ_code'. Cannot insert duplicate key in object 'dbo.u'. "
                      "The duplicate key value is (<NULL>).");
    c.Ok("INSERT INTO u (id, code) VALUES (2, 'x')");
    EXPECT_EQ(c.ErrorOf("UPDATE u SET code = NULL WHERE id = 2"), 2627);
    c.Ok("UPDATE u SET code = NULL WHERE id = 1");   // the row itself does not count
}

TEST_F(Ddl, AddColumns) {
    c.Ok("INSERT INTO parent (id) VALUES (1)");
    EXPECT_EQ(c.ErrorOf("ALTER TABLE parent ADD must int NOT NULL"), 4901);
    c.Ok("ALTER TABLE parent ADD qty int NOT NULL CONSTRAINT DF_qty DEFAULT ((5)), note nvarchar(10) NULL");
    auto rows = c.Rows("SELECT qty, note FROM parent");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].i, 5);
    EXPECT_TRUE(rows[0][1].null);
    c.Ok("INSERT INTO parent (id) VALUES (2)");
    EXPECT_EQ(c.Scalar("SELECT qty FROM parent WHERE id = 2").i, 5);
}

// A failed DDL statement inside a transaction is undone alone; a rolled back CREATE TABLE is gone.
TEST_F(Ddl, SchemaChangesAreTransactional) {
    c.Ok("BEGIN TRAN CREATE TABLE tmp (a int)");
    EXPECT_EQ(c.ErrorOf("CREATE TABLE tmp (a int)"), 2714);
    c.Ok("INSERT INTO tmp (a) VALUES (1) ROLLBACK");
    EXPECT_EQ(c.ErrorOf("SELECT * FROM tmp"), 208);
    // Another session sees a table once it is committed.
    Client other = Connect(*engine, "shop");
    c.Ok("CREATE TABLE later (a int)");
    EXPECT_EQ(other.Count("later"), 0);
}

}  // namespace standin::test
