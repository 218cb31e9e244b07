// The window as designed: every control's text, place, size, visibility and focus order,
// the defaults at start, and the error log filling the space left at start and on resize.
#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QTest>
#include "WindowFixture.h"

namespace {

struct ControlCase {
    const char* name;
    std::function<QWidget*(TForm1&)> get;
    const char* text;                // UTF-8; nullptr for controls without text
    int left, top, width, height;
    bool visible;
    bool isLabel;                    // labels size themselves to their text
};

QString TextOf(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    return {};
}

#define CONTROL(field) #field, [](TForm1& f) -> QWidget* { return f.field; }

const std::vector<ControlCase> Layout = {
    {CONTROL(Panel1), nullptr, 0, 0, 632, 269, true, false},
    {CONTROL(Label3), "1.", 4, 9, 16, 23, true, true},
    {CONTROL(nastavitsqlb), "nastavit připojení  na MS SQL server", 26, 7, 195, 25, true, false},
    {CONTROL(mssqlpripojitb), "mssql pripojit", 368, 7, 75, 25, false, false},
    {CONTROL(Label4), "2.", 4, 48, 16, 23, true, true},
    {CONTROL(vybratsqlitedbb), "vybrat sqlite databázi programu Kvelmora 2", 26, 46, 295, 25, true, false},
    {CONTROL(testb), "testb", 368, 46, 75, 25, false, false},
    {CONTROL(Label1), "xxxxxxxxxxxxxxxx", 26, 77, 96, 13, true, true},
    {CONTROL(Label2), "                 ", 367, 82, 51, 13, true, true},
    {CONTROL(databazenaserverule), "kvelmora", 26, 115, 167, 21, true, false},
    {CONTROL(databazenaserverule->EditLabel), "cílová databáze na serveru MS SQL", 26, 99, 169, 13, true, true},
    {CONTROL(prazdnadbb), "pouze vytvořit prázdnou databázi", 208, 111, 195, 25, true, false},
    {CONTROL(Label5), "3.", 4, 152, 16, 23, true, true},
    {CONTROL(importovatb), "importovat", 26, 150, 75, 25, true, false},
    {CONTROL(Label7), "Pozor, jestliže databáze kvelmora na serveru neexistuje,  ", 114, 150, 304, 13, true, true},
    {CONTROL(Label6), "bude vytvořena, jinak bude přepsána !", 114, 164, 188, 13, true, true},
    {CONTROL(parametrychb), "kontrolovat parametry sql", 445, 154, 170, 17, true, false},
    {CONTROL(lbl1), "4.", 4, 192, 16, 23, true, true},
    {CONTROL(filtryb), "převést filtry", 26, 190, 75, 25, true, false},
    {CONTROL(lbl2), "Jestliže chcete převést filtry z programu Kvelmora 2 , zkopírujte soubor filtry.txt ze složky  programu",
     112, 188, 514, 13, true, true},
    {CONTROL(lbl3), "Kvelmora 2 do složky programu Kvelmora  3 a stiskněte toto tlačítko.", 112, 202, 391, 13, true, true},
    {CONTROL(Label8), "Chyby:", 4, 246, 35, 13, true, true},
    {CONTROL(re1), "", 0, 269, 632, 114, true, false},
    {CONTROL(pb1), nullptr, 0, 383, 632, 16, true, false},
    {CONTROL(sb1), nullptr, 0, 399, 632, 19, true, false},
};

class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        QTest::qWaitForWindowExposed(&form);
    }
    TForm1 form;
};

// Every control at its designed place with its exact text; a label never smaller than
// its design nor than its text, and never more than a few pixels off its design.
TEST_F(WindowLayout, EveryControlAsDesigned) {
    for (const auto& c : Layout) {
        SCOPED_TRACE(c.name);
        QWidget* w = c.get(form);
        ASSERT_NE(w, nullptr);
        if (c.text) EXPECT_EQ(TextOf(w), QString::fromUtf8(c.text));
        QRect g = w->geometry();
        EXPECT_EQ(g.topLeft(), QPoint(c.left, c.top));
        if (c.isLabel) {
            QFontMetrics metrics(w->font());
            EXPECT_GE(g.width(), metrics.horizontalAdvance(TextOf(w))) << "caption clipped";
            EXPECT_GE(g.height(), metrics.height()) << "caption clipped";
            EXPECT_GE(g.width(), c.width);
            EXPECT_LE(g.width(), c.width + c.width / 8 + 4);
            EXPECT_GE(g.height(), c.height);
            EXPECT_LE(g.height(), c.height + 6);
        } else {
            EXPECT_EQ(g.size(), QSize(c.width, c.height));
        }
        EXPECT_EQ(w->isVisible(), c.visible);
    }
}

// Button and check-box captions fit inside their designed width.
TEST_F(WindowLayout, NoCaptionIsClipped) {
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             form.nastavitsqlb, form.vybratsqlitedbb, form.prazdnadbb, form.importovatb, form.filtryb}) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()) + 8, b->width());
        EXPECT_FALSE(b->text().contains('&')) << "no keyboard accelerators";
    }
    EXPECT_LE(form.parametrychb->sizeHint().width(), form.parametrychb->width());
}

TEST_F(WindowLayout, WindowItselfAndDefaults) {
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Tolvik databáze SQLite Kvelmora 2.x na MSSQL server"));
    EXPECT_EQ(form.size(), QSize(632, 418));
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_EQ(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    EXPECT_EQ(form.font().pixelSize(), 11);
    for (TLabel* step : {form.Label3, form.Label4, form.Label5, form.lbl1}) EXPECT_EQ(step->font().pixelSize(), 19);
    if (QFile::exists("/usr/share/wine/fonts/tahoma.ttf")) EXPECT_EQ(form.font().family(), "Tahoma");

    // The data the commands read, as the window starts.
    EXPECT_TRUE(form.ParameterMode());
    EXPECT_EQ(form.SourcePath(), "xxxxxxxxxxxxxxxx");
    EXPECT_EQ(form.TargetDatabaseName(), "kvelmora");
    EXPECT_EQ(form.sb1->currentMessage(), "");
    EXPECT_EQ(form.re1->toPlainText(), "");
    EXPECT_EQ(form.pb1->value(), 0);
    EXPECT_FALSE(form.ADOConnection1.Connected());
    EXPECT_FALSE(form.ASQLite3DB1.Connected());
}

// Tab walks the panel in its designed order, skipping the hidden buttons, then the error
// log, and comes round again.
TEST_F(WindowLayout, TabOrderSkipsHiddenButtons) {
    form.activateWindow();
    form.vybratsqlitedbb->setFocus();
    QApplication::processEvents();
    std::vector<QWidget*> expected = {form.importovatb, form.nastavitsqlb, form.databazenaserverule, form.prazdnadbb,
                                      form.filtryb, form.parametrychb, form.re1, form.vybratsqlitedbb};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), next) << "focus on " << QApplication::focusWidget()->metaObject()->className();
    }
    for (TBitBtn* hidden : {form.mssqlpripojitb, form.testb}) {
        EXPECT_FALSE(hidden->isVisible());
        EXPECT_EQ(hidden->focusPolicy(), Qt::NoFocus);
    }
}

// The error log fills what the panel and the bars leave, at start and after a resize;
// the panel follows the width and keeps its height; the bars stay at the bottom.
TEST_F(WindowLayout, ErrorLogFillsTheRestOnResize) {
    EXPECT_EQ(form.re1->geometry(), QRect(0, 269, 632, 418 - 269 - 16 - 19));
    for (QSize size : {QSize(900, 700), QSize(500, 350)}) {
        SCOPED_TRACE(size.width());
        form.resize(size);
        QApplication::processEvents();
        const int w = size.width(), h = size.height();
        EXPECT_EQ(form.Panel1->geometry(), QRect(0, 0, w, 269));
        EXPECT_EQ(form.pb1->geometry(), QRect(0, h - 35, w, 16));
        EXPECT_EQ(form.sb1->geometry(), QRect(0, h - 19, w, 19));
        EXPECT_EQ(form.re1->geometry(), QRect(0, 269, w, h - 269 - 35));
    }
}

}  // namespace
