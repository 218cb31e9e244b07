// A source text with a byte that the code page leaves undefined (0x81, 0x83, 0x88, 0x90
// and 0x98 in cp1250).  The old program stored such bytes as they came; the import may
// refuse that one row, but the rows after it must arrive, the table must be committed,
// and the next run must work.
#include "FaultSupport.h"
#include "SystemFixture.h"

namespace {

using V = OdbcClient::Value;

class UndefinedByte : public SystemTest {
protected:
    // Five material rows, and two rows in every table from id 10 on; the third one's name holds the byte 0x81 between two letters.
    std::string Source() {
        return MakeSource(V2AllTables() +
                          "INSERT INTO material VALUES(1, 1, 'k', 'first', '', 1, 1, '', '');"
                          "INSERT INTO material VALUES(2, 1, 'k', 'second', '', 1, 1, '', '');"
                          "INSERT INTO material VALUES(3, 1, 'k', CAST(X'418142' AS TEXT), '', 1, 1, '', '');"
                          "INSERT INTO material VALUES(4, 1, 'k', 'fourth', '', 1, 1, '', '');"
                          "INSERT INTO material VALUES(5, 1, 'k', 'fifth', '', 1, 1, '', '');" + V2Rows(2, 10));
    }
    // The import of `source` ends without an error report, every row but possibly the
    // third arrives, and what was refused is in the log; then a clean run works.
    void ExpectTableKept(bool parameterMode) {
        Import(Source(), parameterMode);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
        {
            auto target = Target();
            EXPECT_EQ(target->Scalar("SELECT COUNT(*) FROM material WHERE id <> 3"), V("6"));
            if (target->Scalar("SELECT COUNT(*) FROM material WHERE id = 3") == V("0"))
                EXPECT_FALSE(LogLines().empty());
            else
                EXPECT_EQ(LogLines(), std::vector<std::string>{});
            EXPECT_EQ(target->Scalar("SELECT COUNT(*) FROM opravy"), V("2"));
        }

        boxes.clear();
        Import(MakeSource(V2AllTables() + V2Rows(3)), parameterMode);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
        EXPECT_EQ(Target()->Scalar("SELECT COUNT(*) FROM material"), V("3"));
    }
};

TEST_F(UndefinedByte, LiteralModeKeepsTheTable) { ExpectTableKept(false); }

TEST_F(UndefinedByte, ParameterModeKeepsTheTable) {
    ExpectTableKept(true);
}

}  // namespace

namespace {

// A server whose collation has a Latin code page (1252 lacks ř, ě, č, ů and ž's friends):
// texts sent as parameters still arrive whole in the nvarchar columns.
class LatinServer : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        server = std::make_unique<StandinProcess>(false, "--collation Latin1_General_CI_AS");
        server->WriteUdl(folder);
    }
};

TEST_F(LatinServer, ParameterModeKeepsCzechLetters) {
    const std::string czech = "Příliš žluťoučký kůň úpěl ďábelské ódy";
    Import(MakeSource(V2AllTables() + "INSERT INTO material VALUES(1, 1, 'k', " + T(czech) + ", '', 1, 1, '', '');"), true);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
    EXPECT_EQ(Target()->Scalar("SELECT nazev FROM material WHERE id = 1"), OdbcClient::Value(czech));
}

}  // namespace
