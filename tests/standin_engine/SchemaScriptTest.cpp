// A schema script in the style of SQL Server's script generator, sent as one batch, and the
// catalogue views that describe what it made.
#include "EngineTestSupport.h"

namespace standin::test {

namespace {

// The lines of the script, joined as the client sends them: each followed by CR LF.
std::string Script() {
    const char* lines[] = {
        "/****** Object:  Table [dbo].[zakaznici]    Script Date: 15.3.2010 10:00:00 ******/",
        "SET ANSI_NULLS ON",
        "SET QUOTED_IDENTIFIER ON",
        "CREATE TABLE [dbo].[zakaznici](",
        "\t[id] [int] IDENTITY(1,1) NOT NULL,",
        "\t[nazevfirmy] [nvarchar](100) NULL,",
        "\t[pico] [bit] NOT NULL,",
        "\t[poznamka] [ntext] NULL,",
        " CONSTRAINT [PK_zakaznici] PRIMARY KEY CLUSTERED ",
        "(",
        "\t[id] ASC",
        ")WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, "
        "ALLOW_PAGE_LOCKS = ON, OPTIMIZE_FOR_SEQUENTIAL_KEY = OFF) ON [PRIMARY]",
        ") ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]",
        "SET ANSI_PADDING ON",
        "CREATE TABLE [dbo].[opravy](",
        "\t[cislozakazky] [int] IDENTITY(1,1) NOT NULL,",
        "\t[datumprijeti] [datetime] NULL,",
        "\t[cenaprace] [decimal](18, 2) NULL,",
        "\t[naklady] [float] NULL,",
        "\t[zakaznik] [int] NULL,",
        "\t[popis] [varchar](max) NULL,",
        "\t[stav] [char](2) NULL,",
        " CONSTRAINT [PK_opravy] PRIMARY KEY CLUSTERED ",
        "(",
        "\t[cislozakazky] ASC",
        ")WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, "
        "ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]",
        ") ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]",
        "CREATE NONCLUSTERED INDEX [IX_opravy_zakaznik] ON [dbo].[opravy]",
        "(",
        "\t[zakaznik] ASC",
        ")WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, SORT_IN_TEMPDB = OFF, DROP_EXISTING = OFF, ONLINE = OFF, "
        "ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]",
        "ALTER TABLE [dbo].[zakaznici] ADD  CONSTRAINT [DF_zakaznici_pico]  DEFAULT ((0)) FOR [pico]",
        "ALTER TABLE [dbo].[opravy] ADD  DEFAULT (getdate()) FOR [datumprijeti]",
        "ALTER TABLE [dbo].[opravy]  WITH CHECK ADD  CONSTRAINT [FK_opravy_zakaznici] FOREIGN KEY([zakaznik])",
        "REFERENCES [dbo].[zakaznici] ([id])",
        "ALTER TABLE [dbo].[opravy] CHECK CONSTRAINT [FK_opravy_zakaznici]",
    };
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return s;
}

}  // namespace

class SchemaScript : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        c.Ok(Script());
    }
};

TEST_F(SchemaScript, CreatesTablesWithTheirRules) {
    c.Ok("SET DATEFORMAT dmy");
    c.Ok("INSERT INTO zakaznici (nazevfirmy) VALUES (N'Firma')");
    EXPECT_EQ(c.Scalar("SELECT pico FROM zakaznici").i, 0);   // the default
    c.Ok("INSERT INTO opravy (zakaznik, cenaprace, naklady) VALUES (1, 12.5, 3)");
    EXPECT_FALSE(c.Scalar("SELECT datumprijeti FROM opravy").null);   // getdate() default
    EXPECT_EQ(c.ErrorOf("INSERT INTO opravy (zakaznik) VALUES (2)"), 547);
    EXPECT_EQ(c.ErrorOf("INSERT INTO opravy (stav) VALUES ('abc')"), 8152);
    EXPECT_EQ(c.Scalar("SELECT stav FROM opravy").null, true);
    c.Ok("INSERT INTO opravy (stav) VALUES ('a')");
    EXPECT_EQ(c.Scalar("SELECT stav FROM opravy WHERE stav IS NOT NULL").s, "a ");   // char pads
}

TEST_F(SchemaScript, RunTwiceFindsTheTablesThere) {
    Message m = c.FirstError(Script());
    EXPECT_EQ(m.number, 2714);
    EXPECT_EQ(m.text, "There is already an object named 'zakaznici' in the database.");
}

TEST_F(SchemaScript, InformationSchemaTables) {
    auto rows = c.Rows("select * from INFORMATION_SCHEMA.TABLES where TABLE_NAME='OPRAVY'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].s, "shop");
    EXPECT_EQ(rows[0][1].s, "dbo");
    EXPECT_EQ(rows[0][2].s, "opravy");
    EXPECT_EQ(rows[0][3].s, "BASE TABLE");
    EXPECT_TRUE(c.Rows("select * from INFORMATION_SCHEMA.TABLES where TABLE_NAME='o''pravy'").empty());
    EXPECT_EQ(c.Rows("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES ORDER BY TABLE_NAME").size(), 2u);
}

TEST_F(SchemaScript, InformationSchemaColumns) {
    auto rows = c.Rows("SELECT COLUMN_NAME, ORDINAL_POSITION, IS_NULLABLE, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, "
                       "NUMERIC_PRECISION, NUMERIC_SCALE, COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS "
                       "WHERE TABLE_NAME = 'opravy' ORDER BY ORDINAL_POSITION");
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0][0].s, "cislozakazky");
    EXPECT_EQ(rows[0][2].s, "NO");
    EXPECT_EQ(rows[0][3].s, "int");
    EXPECT_EQ(rows[0][5].i, 10);
    EXPECT_EQ(rows[1][3].s, "datetime");
    EXPECT_EQ(rows[1][7].s, "(getdate())");
    EXPECT_EQ(rows[2][3].s, "decimal");
    EXPECT_EQ(rows[2][5].i, 18);
    EXPECT_EQ(rows[2][6].i, 2);
    EXPECT_EQ(rows[5][3].s, "varchar");
    EXPECT_EQ(rows[5][4].i, -1);   // max
    EXPECT_EQ(rows[6][4].i, 2);
    EXPECT_TRUE(rows[6][7].null);
}

// The field probe reads the column names of "select * from" the table.
TEST_F(SchemaScript, SelectStarDescribesColumns) {
    auto results = Results(c.Ok("select * from [zakaznici]"));
    ASSERT_EQ(results.size(), 1u);
    const auto& cols = results[0].columns;
    ASSERT_EQ(cols.size(), 4u);
    EXPECT_EQ(cols[0].name, "id");
    EXPECT_TRUE(cols[0].identity);
    EXPECT_FALSE(cols[0].nullable);
    EXPECT_EQ(cols[1].type.type, SqlType::NVarChar);
    EXPECT_EQ(cols[1].type.length, 100);
    EXPECT_EQ(cols[3].type.type, SqlType::NText);
}

TEST_F(SchemaScript, EmptyingTablesInOneTransaction) {
    c.Ok("INSERT INTO zakaznici (nazevfirmy) VALUES (N'a')");
    c.Ok("BEGIN TRAN");
    c.Ok("truncate table opravy");
    EXPECT_EQ(c.ErrorOf("truncate table zakaznici"), 4712);   // opravy refers to it
    EXPECT_EQ(c.Scalar("SELECT @@TRANCOUNT").i, 1);
    c.Ok("COMMIT");
    EXPECT_EQ(c.Count("zakaznici"), 1);
}

}  // namespace standin::test
