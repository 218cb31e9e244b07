// The window operations the commands use, and RunCommand: one command at a time, an
// escaping error shown as the default error report, and a close put off until the
// running command has stopped.
#include <gtest/gtest.h>
#include <stdexcept>
#include <QTest>
#include "WindowFixture.h"

namespace {

// The full-stop rule: a stop is appended when the last byte sorts after '.' (0x2E).
TEST(DefaultErrorReport, FullStopRule) {
    struct Case { const char* message; const char* shown; };
    const Case cases[] = {
        {"Invalid object name 'material'", "Invalid object name 'material'"},   // a quote sorts before '.'
        {"chyba", "chyba."},
        {"konec.", "konec."},
        {"hotovo!", "hotovo!"},
        {"(x)", "(x)"},
        {"a-", "a-"},
        {"cesta a/", "cesta a/."},
        {"sloupec 5", "sloupec 5."},
        {"proč?", "proč?."},
        {"Chyba: ", "Chyba: "},
        {"žluťoučký kůň", "žluťoučký kůň."},
        {"ž", "ž."},                       // a byte above 0x7F sorts after '.'
        {"", ""},
    };
    TForm1 form(true);
    BoxRecorder boxes;
    boxes.Attach(form);
    for (const auto& c : cases) form.DefaultErrorReport(A(c.message));
    ASSERT_EQ(boxes.boxes.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].message);
        EXPECT_EQ(boxes.boxes[i].text, A(cases[i].shown));
        EXPECT_EQ(boxes.boxes[i].caption, ProgramTitle);
        EXPECT_EQ(boxes.boxes[i].icon, mtError);
        EXPECT_EQ(boxes.boxes[i].buttons, mbOK);
    }
}

// One addition whose line breaks show as lines; a trailing CR LF leaves an empty line.
TEST(ErrorLog, AdditionsAndLineBreaks) {
    TForm1 form;
    form.ErrorLogAppend(A("Cannot insert duplicate key"));
    form.ErrorLogAppend(A("INSERT INTO material\r\nVALUES (1)\r\n"));
    form.ErrorLogAppend(A("další řádek"));
    EXPECT_EQ(form.re1->toPlainText(),
              QString::fromUtf8("Cannot insert duplicate key\nINSERT INTO material\nVALUES (1)\n\ndalší řádek"));
    form.ErrorLogClear();
    EXPECT_EQ(form.re1->toPlainText(), "");
    form.ErrorLogAppend("x");
    EXPECT_EQ(form.re1->toPlainText(), "x");
}

TEST(WindowOperations, StatusProgressRowCounter) {
    TForm1 form;
    form.StatusText(A("import tabulky zakaznici"));
    EXPECT_EQ(form.sb1->currentMessage(), QString::fromUtf8("import tabulky zakaznici"));
    form.StatusText("");
    EXPECT_EQ(form.sb1->currentMessage(), "");
    form.ProgressMax(250);
    form.ProgressPosition(100);
    EXPECT_EQ(form.pb1->maximum(), 250);
    EXPECT_EQ(form.pb1->value(), 100);
    form.ProgressPosition(0);
    EXPECT_EQ(form.pb1->value(), 0);
    form.RowCounter(12345);
    EXPECT_EQ(form.Label2->Caption(), "12345");
    EXPECT_GE(form.Label2->width(), QFontMetrics(form.Label2->font()).horizontalAdvance("12345"));
}

// What escapes a command becomes the default error report; the command's own abort is
// quiet; the window is ready for the next command either way.
TEST(RunCommand, EscapingErrorsAndReadiness) {
    TForm1 form;
    BoxRecorder boxes;
    boxes.Attach(form);
    EXPECT_TRUE(form.RunCommand([] { throw EDatabaseError(A("Tabulka neexistuje")); }));
    EXPECT_TRUE(form.RunCommand([] { throw std::runtime_error("bad allocation"); }));
    EXPECT_TRUE(form.RunCommand([] { throw ECommandAbort{}; }));
    EXPECT_TRUE(form.RunCommand([] { throw EOleException("Login failed for user 'sa'."); }));
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[0].text, A("Tabulka neexistuje."));
    EXPECT_EQ(boxes.boxes[1].text, "bad allocation.");
    EXPECT_EQ(boxes.boxes[2].text, "Login failed for user 'sa'.");
    EXPECT_FALSE(form.CommandRunning());
    bool ran = false;
    EXPECT_TRUE(form.RunCommand([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

// While a command runs, a click on any other command (delivered while the running one
// handles pending messages) does nothing at all.
TEST(RunCommand, SecondCommandDoesNotStart) {
    TForm1 form;
    form.show();
    QTest::qWaitForWindowExposed(&form);
    BoxRecorder boxes;
    boxes.Attach(form);
    int nested = 0;
    form.RunCommand([&] {
        for (TBitBtn* other : {form.importovatb, form.prazdnadbb, form.filtryb, form.nastavitsqlb, form.vybratsqlitedbb}) {
            QTest::mouseClick(other, Qt::LeftButton);
            form.ProcessMessages();
        }
        EXPECT_FALSE(form.RunCommand([&] { ++nested; }));
    });
    EXPECT_EQ(nested, 0);
    EXPECT_TRUE(boxes.boxes.empty()) << AnsiToUtf8(boxes.boxes.front().text);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Closing the window during a command: the close is put off, the command sees
// Terminating() and stops, and then the window closes.
TEST(RunCommand, CloseWhileRunningWaitsForTheCommand) {
    TForm1 form;
    form.show();
    QTest::qWaitForWindowExposed(&form);
    int rows = 0;
    form.RunCommand([&] {
        for (int row = 0; row < 1000; ++row) {
            ++rows;
            if (row == 3) form.close();
            form.ProcessMessages();
            if (form.Terminating()) throw ECommandAbort{};
        }
    });
    EXPECT_EQ(rows, 4);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.CommandRunning());
}

// A close when no command runs closes at once.
TEST(RunCommand, CloseWhenIdle) {
    TForm1 form;
    form.show();
    QTest::qWaitForWindowExposed(&form);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.Terminating());
}

}  // namespace
