// The engine's rules as a client sees them through unixODBC, the FreeTDS driver and
// mssql-standin: statements written the way the migration writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "OdbcClient.h"
#include "tests/support/StandinProcess.h"

namespace {

bool Has(const std::vector<int>& natives, int n) { return std::find(natives.begin(), natives.end(), n) != natives.end(); }

// Lines joined as the client sends a statement: each followed by CR LF.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return s;
}

class OdbcStack : public ::testing::Test {
protected:
    void SetUp() override {
        standin_ = std::make_unique<StandinProcess>();
        ASSERT_TRUE(client_.Connect(standin_->OdbcConnectionString())) << client_.Error();
        ASSERT_TRUE(client_.Exec("CREATE DATABASE [kvelmora]")) << client_.Error();
        ASSERT_TRUE(client_.Exec("USE [kvelmora]")) << client_.Error();
        ASSERT_TRUE(client_.Exec("SET DATEFIRST 1")) << client_.Error();
        ASSERT_TRUE(client_.Exec("SET DATEFORMAT dmy")) << client_.Error();
        ASSERT_TRUE(client_.Exec(Lines({
            "SET ANSI_NULLS ON",
            "SET QUOTED_IDENTIFIER ON",
            "CREATE TABLE [dbo].[material](",
            "\t[id] [int] IDENTITY(1,1) NOT NULL,",
            "\t[cislozakazky] [int] NULL,",
            "\t[kod] [nvarchar](50) NULL,",
            "\t[nazev] [nvarchar](100) NULL,",
            "\t[seriovecislo] [nvarchar](50) NULL,",
            "\t[cena] [decimal](18, 2) NULL,",
            "\t[pocet] [float] NULL,",
            "\t[udaj1] [varchar](50) NULL,",
            "\t[udaj2] [datetime] NULL,",
            " CONSTRAINT [PK_material] PRIMARY KEY CLUSTERED ",
            "(",
            "\t[id] ASC",
            ")WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, "
            "ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]",
            ") ON [PRIMARY]"})))
            << client_.Error();
        ASSERT_TRUE(client_.Exec("SET IDENTITY_INSERT dbo.material ON")) << client_.Error();
    }
    std::unique_ptr<StandinProcess> standin_;
    OdbcClient client_;
};

// A row written into the statement text, one value per line, day-first date text.
TEST_F(OdbcStack, LiteralRowUnderDayMonthYear) {
    ASSERT_TRUE(client_.Exec(Lines({"insert into material (id,cislozakazky,kod,nazev,seriovecislo,cena,pocet,udaj1,udaj2)values(",
                                    "12,", "1044,", "'A-1',", "'Kabel USB',", "'',", "12.5,", "2,", "'Žluťoučký',",
                                    "'15.3.2010 14:30:05');"})))
        << client_.Error();
    Rows rows = client_.Query("select * from material");
    ASSERT_EQ(rows.size(), 1u) << client_.Error();
    std::vector<Cell> expected = {"12", "1044", "A-1", "Kabel USB", "", "12.50", "2", "Žluťoučký", "2010-03-15 14:30:05.000"};
    EXPECT_EQ(rows[0], expected);
}

// Rows the server refuses come back as errors with SQL Server's numbers; the rows around them
// stay in the transaction and are committed.
TEST_F(OdbcStack, RefusedRowsInsideOneTransaction) {
    ASSERT_TRUE(client_.SetAutocommit(false)) << client_.Error();
    auto row = [](const char* id, const char* cena) {
        return Lines({"insert into material (id,cislozakazky,kod,nazev,seriovecislo,cena,pocet,udaj1,udaj2)values(",
                      id, "1,", "'a',", "'b',", "'c',", cena, "2,", "'',", "'');"});
    };
    EXPECT_TRUE(client_.Exec(row("1,", "12.5,"))) << client_.Error();
    EXPECT_FALSE(client_.Exec(row("2,", "12,5,")));   // a decimal comma: one value too many
    EXPECT_TRUE(Has(client_.Natives(), 110)) << client_.Error();
    EXPECT_FALSE(client_.Exec(row("1,", "1,")));
    EXPECT_TRUE(Has(client_.Natives(), 2627)) << client_.Error();
    EXPECT_NE(client_.Error().find("Violation of PRIMARY KEY constraint 'PK_material'. Cannot insert duplicate key in "
                                   "object 'dbo.material'. The duplicate key value is (1)."),
              std::string::npos)
        << client_.Error();
    EXPECT_FALSE(client_.Exec(row(",", "1,")));       // an empty number
    EXPECT_TRUE(Has(client_.Natives(), 102)) << client_.Error();
    EXPECT_TRUE(client_.Exec(row("3,", "7.25,"))) << client_.Error();
    ASSERT_TRUE(client_.EndTransaction(true)) << client_.Error();
    ASSERT_TRUE(client_.SetAutocommit(true)) << client_.Error();
    Rows rows = client_.Query("select id, cena, udaj2 from material order by id");
    ASSERT_EQ(rows.size(), 2u) << client_.Error();
    EXPECT_EQ(rows[0], (std::vector<Cell>{"1", "12.50", "1900-01-01 00:00:00.000"}));   // '' is 1900-01-01
    EXPECT_EQ(rows[1][0], "3");
}

TEST_F(OdbcStack, ProbesAndDropOfADatabaseInUse) {
    Rows rows = client_.Query("SELECT name FROM sys.databases");
    ASSERT_EQ(rows.size(), 5u) << client_.Error();
    EXPECT_EQ(rows[4][0], "kvelmora");
    rows = client_.Query("select * from INFORMATION_SCHEMA.TABLES where TABLE_NAME='MATERIAL'");
    ASSERT_EQ(rows.size(), 1u) << client_.Error();
    EXPECT_EQ(rows[0][2], "material");
    OdbcClient admin;
    ASSERT_TRUE(admin.Connect(standin_->OdbcConnectionString())) << admin.Error();
    EXPECT_FALSE(admin.Exec("DROP DATABASE [kvelmora]"));
    EXPECT_TRUE(Has(admin.Natives(), 3702)) << admin.Error();
    EXPECT_NE(admin.Error().find("Cannot drop database \"kvelmora\" because it is currently in use."), std::string::npos)
        << admin.Error();
    client_.Disconnect();
    EXPECT_TRUE(admin.Exec("USE master")) << admin.Error();
    EXPECT_TRUE(admin.Exec("DROP DATABASE [kvelmora]")) << admin.Error();
    EXPECT_FALSE(admin.Exec("CREATE DATABASE [x] ON (NAME = 'x', FILENAME = 'C:\\x.mdf') CREATE DATABASE [X]"));
    EXPECT_TRUE(Has(admin.Natives(), 1801)) << admin.Error();
}

// Closing a connection rolls back what its open transaction had inserted.
TEST_F(OdbcStack, DisconnectRollsBack) {
    ASSERT_TRUE(client_.SetAutocommit(false)) << client_.Error();
    ASSERT_TRUE(client_.Exec("insert into material (id, kod) values (1, N'x')")) << client_.Error();
    client_.Disconnect();
    OdbcClient other;
    ASSERT_TRUE(other.Connect(standin_->OdbcConnectionString("kvelmora"))) << other.Error();
    Rows rows = other.Query("select count(*) from material");
    ASSERT_EQ(rows.size(), 1u) << other.Error();
    EXPECT_EQ(rows[0][0], "0");
}

}  // namespace
