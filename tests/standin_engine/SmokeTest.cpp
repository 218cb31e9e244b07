// The first end-to-end path: create a database, a table, insert and read back.
#include "EngineTestSupport.h"

namespace standin::test {

TEST(EngineSmoke, CreateInsertSelect) {
    auto engine = MemoryEngine();
    Client c = Connect(*engine);
    c.Ok("CREATE DATABASE [shop]");
    c.Ok("USE [shop]");
    c.Ok("CREATE TABLE [dbo].[t]([id] [int] IDENTITY(1,1) NOT NULL, [name] [nvarchar](50) NULL, "
         "CONSTRAINT [PK_t] PRIMARY KEY CLUSTERED ([id] ASC)) ON [PRIMARY]");
    c.Ok("INSERT INTO t (name) VALUES (N'abc')");
    auto rows = c.Rows("SELECT id, name FROM dbo.t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].i, 1);
    EXPECT_EQ(rows[0][1].s, "abc");
}

}  // namespace standin::test
