// The hidden load test through the real stack: 10001 copies of the first repair.
#include "SystemFixture.h"

namespace {

using V = OdbcClient::Value;

class LoadTest : public SystemTest {
protected:
    // Imports a source with the given opravy rows, then connects the way the hidden
    // connect command does, leaving the target current with the date settings.
    void Prepare(const std::string& opravyRows) {
        Import(MakeSource(V2AllTables() + opravyRows));
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{});
        form->databazenaserverule->SetText("kvelmora");
        Click(&TForm1::mssqlpripojitbClick);
        ASSERT_EQ(BoxTexts(), std::vector<std::string>{});
    }
};

TEST_F(LoadTest, InsertsTenThousandAndOneCopies) {
    Prepare(OpravyInsert(5, {{7, "' it''s \"big\" '"}, {20, "12.5"}, {27, "1.25"}, {33, "250.75"}, {23, "14"}, {44, "3"},
                             {1, "'2010-03-15 14:30:05'"}, {45, "'end'"}}));
    Click(&TForm1::testbClick);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    auto t = Target();
    EXPECT_EQ(t->Scalar("SELECT COUNT(*) FROM opravy"), V("10002"));
    EXPECT_EQ(t->Scalar("SELECT COUNT(DISTINCT cislozakazky) FROM opravy"), V("10002"));
    // Every copy carries the first row's values: a quote kept, the double quotes lost,
    // the outer blanks kept, the amounts with a point (fractional costs included).
    EXPECT_EQ(t->Query("SELECT DISTINCT druhzbozi, cenaprace, precena, naklady, vyrizenidodnu, iddletypu, datumprijeti, "
                       "externiodkaz FROM opravy WHERE cislozakazky <> 5"),
              (std::vector<OdbcClient::Row>{{V(" it's big "), V("12.5"), V("1.25"), V("250.75"), V("14"), V("3"),
                                             V("2010-03-15 14:30:05.000"), V("end")}}));
    EXPECT_EQ(U(form->Label2->Caption()), "10000");
    EXPECT_EQ(form->pb1->value(), 10000);
    EXPECT_FALSE(form->ADOConnection1.InTransaction());
}

// An empty opravy gives empty values; the first statement is refused and nothing is
// inserted.
TEST_F(LoadTest, EmptyOpravyIsRefusedAtTheFirstStatement) {
    Prepare("");
    Click(&TForm1::testbClick);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(U(boxes[0].Caption), ProgramTitle);
    EXPECT_EQ(U(form->Label2->Caption()), "0");
    form->odpojit();
    EXPECT_EQ(Target()->Scalar("SELECT COUNT(*) FROM opravy"), V("0"));
}

}  // namespace
