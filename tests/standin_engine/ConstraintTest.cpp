// Keys, NOT NULL, foreign keys, value counts, names and syntax: SQL Server's errors.
#include "EngineTestSupport.h"

namespace standin::test {

class Constraints : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        c.Ok("CREATE TABLE [dbo].[parent]([id] [int] NOT NULL, [name] [varchar](20) NOT NULL,"
             " CONSTRAINT [PK_parent] PRIMARY KEY CLUSTERED ([id] ASC))\n"
             "CREATE TABLE [dbo].[child]([id] [int] NOT NULL PRIMARY KEY, [parent_id] [int] NULL)\n"
             "ALTER TABLE [dbo].[child] WITH CHECK ADD CONSTRAINT [FK_child_parent] FOREIGN KEY([parent_id])"
             " REFERENCES [dbo].[parent] ([id])\n"
             "ALTER TABLE [dbo].[child] CHECK CONSTRAINT [FK_child_parent]");
        c.Ok("INSERT INTO parent (id, name) VALUES (1, 'one')");
    }
};

TEST_F(Constraints, DuplicateKeyNamesTheValue) {
    auto events = c.Run("INSERT INTO parent (id, name) VALUES (1, 'again')");
    auto messages = Messages(events);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].number, 2627);
    EXPECT_EQ(messages[0].severity, 14);
    EXPECT_EQ(messages[0].state, 1);
    EXPECT_EQ(messages[0].text, "Violation of PRIMARY KEY constraint 'PK_parent'. Cannot insert duplicate key in object "
                                "'dbo.parent'. The duplicate key value is (1).");
    EXPECT_EQ(messages[1].number, 3621);
    EXPECT_TRUE(Dones(events).back().error);
}

TEST_F(Constraints, CaseInsensitiveTextKeys) {
    c.Ok("CREATE TABLE k (code nvarchar(10) NOT NULL CONSTRAINT PK_k PRIMARY KEY)");
    c.Ok("INSERT INTO k (code) VALUES (N'Žluť')");
    Message m = c.FirstError("INSERT INTO k (code) VALUES (N'žLUŤ ')");
    EXPECT_EQ(m.number, 2627);
    EXPECT_EQ(m.text, "Violation of PRIMARY KEY constraint 'PK_k'. Cannot insert duplicate key in object 'dbo.k'. "
                      "The duplicate key value is (žLUŤ ).");
}

TEST_F(Constraints, NullIntoNotNull) {
    Message m = c.FirstError("INSERT INTO parent (id) VALUES (2)");
    EXPECT_EQ(m.number, 515);
    EXPECT_EQ(m.state, 2);
    EXPECT_EQ(m.text, "Cannot insert the value NULL into column 'name', table 'shop.dbo.parent'; column does not allow "
                      "nulls. INSERT fails.");
    EXPECT_EQ(c.FirstError("UPDATE parent SET name = NULL").text,
              "Cannot insert the value NULL into column 'name', table 'shop.dbo.parent'; column does not allow nulls. UPDATE fails.");
}

TEST_F(Constraints, ForeignKeyBothWays) {
    c.Ok("INSERT INTO child (id, parent_id) VALUES (1, 1)");
    c.Ok("INSERT INTO child (id, parent_id) VALUES (2, NULL)");   // NULL refers to nothing
    Message m = c.FirstError("INSERT INTO child (id, parent_id) VALUES (3, 9)");
    EXPECT_EQ(m.number, 547);
    EXPECT_EQ(m.state, 0);
    EXPECT_EQ(m.text, "The INSERT statement conflicted with the FOREIGN KEY constraint \"FK_child_parent\". The conflict "
                      "occurred in database \"shop\", table \"dbo.parent\", column 'id'.");
    m = c.FirstError("DELETE FROM parent WHERE id = 1");
    EXPECT_EQ(m.number, 547);
    EXPECT_EQ(m.text, "The DELETE statement conflicted with the REFERENCE constraint \"FK_child_parent\". The conflict "
                      "occurred in database \"shop\", table \"dbo.child\", column 'parent_id'.");
    EXPECT_EQ(c.Count("parent"), 1);
    // Disabled, it no longer checks.
    c.Ok("ALTER TABLE child NOCHECK CONSTRAINT FK_child_parent");
    c.Ok("INSERT INTO child (id, parent_id) VALUES (3, 9)");
}

TEST_F(Constraints, TruncateOfAReferencedTable) {
    c.Ok("DELETE FROM child");
    Message m = c.FirstError("truncate table parent");
    EXPECT_EQ(m.number, 4712);
    EXPECT_EQ(m.text, "Cannot truncate table 'parent' because it is being referenced by a FOREIGN KEY constraint.");
    EXPECT_EQ(c.Count("parent"), 1);
}

TEST_F(Constraints, ValueCountsNamesAndSyntax) {
    struct Case { const char* sql; int number; const char* text; };
    const Case cases[] = {
        {"INSERT INTO parent (id, name) VALUES (2)", 109,
         "There are more columns in the INSERT statement than values specified in the VALUES clause. The number of "
         "values in the VALUES clause must match the number of columns specified in the INSERT statement."},
        {"INSERT INTO parent (id, name) VALUES (2, 12,5)", 110,
         "There are fewer columns in the INSERT statement than values specified in the VALUES clause. The number of "
         "values in the VALUES clause must match the number of columns specified in the INSERT statement."},
        {"INSERT INTO parent VALUES (2)", 213, "Column name or number of supplied values does not match table definition."},
        {"INSERT INTO parent (id, nope) VALUES (2, 'x')", 207, "Invalid column name 'nope'."},
        {"SELECT nope FROM parent", 207, "Invalid column name 'nope'."},
        {"SELECT * FROM dbo.nope", 208, "Invalid object name 'dbo.nope'."},
        {"INSERT INTO parent (id, name) VALUES (2,,'x')", 102, "Incorrect syntax near ','."},
        {"select * from where", 156, "Incorrect syntax near the keyword 'where'."},
        {"insert into parent (id, name) values (3, 'x'", 102, "Incorrect syntax near 'x'."},
    };
    for (auto& k : cases) {
        Message m = c.FirstError(k.sql);
        EXPECT_EQ(m.number, k.number) << k.sql;
        EXPECT_EQ(m.text, k.text) << k.sql;
    }
    EXPECT_EQ(c.Count("parent"), 1);
}

// A statement's error does not undo the statements before it, nor stop those after it.
TEST_F(Constraints, StatementErrorKeepsTheRestOfTheBatch) {
    auto events = c.Run("INSERT INTO parent (id, name) VALUES (2, 'two')\n"
                        "INSERT INTO parent (id, name) VALUES (1, 'dup')\n"
                        "INSERT INTO parent (id, name) VALUES (3, 'three')");
    ASSERT_EQ(Errors(events).size(), 1u);
    EXPECT_EQ(Errors(events)[0].line, 2);
    EXPECT_EQ(c.Count("parent"), 3);
    // A syntax error anywhere rejects the whole batch.
    c.Run("INSERT INTO parent (id, name) VALUES (4, 'four')\nINSERT INTO parent (id name) VALUES (5, 'x')");
    EXPECT_EQ(c.Count("parent"), 3);
}

TEST_F(Constraints, BracketedAndQualifiedNames) {
    c.Ok("CREATE TABLE [dbo].[we]]ird] ([a]]b] int NULL)");
    c.Ok("INSERT INTO [we]]ird] ([a]]b]) VALUES (1)");
    c.Ok("insert into [WE]]IRD] ([A]]B]) values (2)");
    auto rows = c.Rows("SELECT [a]]b] FROM [shop].[dbo].[We]]ird] WHERE [A]]B] > 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].i, 2);
    auto results = Results(c.Ok("SELECT * FROM [we]]ird]"));
    EXPECT_EQ(results[0].columns[0].name, "a]b");
}

}  // namespace standin::test
