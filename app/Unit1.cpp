// The main window: its controls with their texts, places and sizes, its start-up
// behaviour, and the arrangement that keeps the error log filling the space left.
#include "Unit1.h"

#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

QIcon WindowIcon();   // app/icon.cpp

const char* const ProgramTitle = "kvelmora-migrate";
static const char* const WindowCaption = "Tolvik databáze SQLite Kvelmora 2.x na MSSQL server";

// The window's fixed geometry was drawn for this size and these heights.
static const int ClientWidth = 632, ClientHeight = 418;
static const int PanelHeight = 269, ProgressHeight = 16, StatusHeight = 19;

/* The family of the window's font: Wine's Tahoma, whose metrics match the one the
   layout was drawn with, when it is installed; otherwise the system's sans font.
   Loaded once per process. */
static QString WindowFontFamily() {
    static QString family = [] {
        for (const char* path : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/fonts/truetype/wine/tahoma.ttf"}) {
            if (!QFile::exists(path)) continue;
            int id = QFontDatabase::addApplicationFont(path);
            QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) return families.first();
        }
        return QString("Sans Serif");
    }();
    return family;
}

/* The window's font at the given height in pixels. */
static QFont WindowFont(int pixels) {
    QFont font(WindowFontFamily());
    font.setPixelSize(pixels);
    return font;
}

/* A label at its designed place; it sizes itself to its text, but never below the
   designed size, so the caption is never clipped. */
static TLabel* MakeLabel(QWidget* parent, const char* caption, int left, int top, int width, int height,
                         int fontPixels = 0) {
    auto* label = new TLabel(QString::fromUtf8(caption), parent);
    if (fontPixels) label->setFont(WindowFont(fontPixels));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    QSize hint = label->sizeHint();
    label->setGeometry(left, top, std::max(width, hint.width()), std::max(height, hint.height()));
    return label;
}

/* A button at its designed place; no picture, no keyboard accelerator. */
static TBitBtn* MakeButton(QWidget* parent, const char* caption, int left, int top, int width, int height) {
    auto* button = new TBitBtn(QString::fromUtf8(caption), parent);
    button->setAutoDefault(false);
    button->setGeometry(left, top, width, height);
    return button;
}

/* Builds every control of the window as designed and wires the buttons to their
   handlers through RunCommand, so that only one command runs at a time. */
TForm1::TForm1(bool headless) : QWidget(nullptr), FHeadless(headless) {
    setWindowTitle(QString::fromUtf8(WindowCaption));
    setWindowIcon(WindowIcon());
    setFont(WindowFont(11));
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);
    setAutoFillBackground(true);
    resize(ClientWidth, ClientHeight);

    Panel1 = new TPanel(this);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setGeometry(0, 0, ClientWidth, PanelHeight);

    Label3 = MakeLabel(Panel1, "1.", 4, 9, 16, 23, 19);
    nastavitsqlb = MakeButton(Panel1, "nastavit připojení  na MS SQL server", 26, 7, 195, 25);
    mssqlpripojitb = MakeButton(Panel1, "mssql pripojit", 368, 7, 75, 25);
    Label4 = MakeLabel(Panel1, "2.", 4, 48, 16, 23, 19);
    vybratsqlitedbb = MakeButton(Panel1, "vybrat sqlite databázi programu Kvelmora 2", 26, 46, 295, 25);
    testb = MakeButton(Panel1, "testb", 368, 46, 75, 25);
    Label1 = MakeLabel(Panel1, "xxxxxxxxxxxxxxxx", 26, 77, 96, 13);
    Label2 = MakeLabel(Panel1, "                 ", 367, 82, 51, 13);

    databazenaserverule = new TLabeledEdit(QString::fromUtf8("kvelmora"), Panel1);
    databazenaserverule->setGeometry(26, 115, 167, 21);
    // The edit's own label sits right above it, 3 pixels apart.
    databazenaserverule->EditLabel = MakeLabel(Panel1, "cílová databáze na serveru MS SQL", 26, 115 - 3 - 13, 169, 13);

    prazdnadbb = MakeButton(Panel1, "pouze vytvořit prázdnou databázi", 208, 111, 195, 25);
    Label5 = MakeLabel(Panel1, "3.", 4, 152, 16, 23, 19);
    importovatb = MakeButton(Panel1, "importovat", 26, 150, 75, 25);
    Label7 = MakeLabel(Panel1, "Pozor, jestliže databáze kvelmora na serveru neexistuje,  ", 114, 150, 304, 13);
    Label6 = MakeLabel(Panel1, "bude vytvořena, jinak bude přepsána !", 114, 164, 188, 13);
    parametrychb = new TCheckBox(QString::fromUtf8("kontrolovat parametry sql"), Panel1);
    parametrychb->setGeometry(445, 154, 170, 17);
    parametrychb->SetChecked(true);
    lbl1 = MakeLabel(Panel1, "4.", 4, 192, 16, 23, 19);
    filtryb = MakeButton(Panel1, "převést filtry", 26, 190, 75, 25);
    lbl2 = MakeLabel(Panel1,
                     "Jestliže chcete převést filtry z programu Kvelmora 2 , zkopírujte soubor filtry.txt ze složky  programu",
                     112, 188, 514, 13);
    lbl3 = MakeLabel(Panel1, "Kvelmora 2 do složky programu Kvelmora  3 a stiskněte toto tlačítko.", 112, 202, 391, 13);
    Label8 = MakeLabel(Panel1, "Chyby:", 4, 246, 35, 13);

    re1 = new TRichEdit(this);
    re1->setGeometry(8, 281, 277, 89);   // as designed; FormCreate stretches it
    re1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    re1->setTabChangesFocus(true);

    pb1 = new TProgressBar(this);
    pb1->setGeometry(0, ClientHeight - StatusHeight - ProgressHeight, ClientWidth, ProgressHeight);
    pb1->setRange(0, 100);
    pb1->setValue(0);
    pb1->setTextVisible(false);
    pb1->setFocusPolicy(Qt::NoFocus);

    sb1 = new TStatusBar(this);
    sb1->setGeometry(0, ClientHeight - StatusHeight, ClientWidth, StatusHeight);
    sb1->setSizeGripEnabled(true);

    OpenDialog1 = new TOpenDialog(this);

    // The two hidden commands stay hidden for the whole run and out of the focus chain.
    for (TBitBtn* hidden : {mssqlpripojitb, testb}) {
        hidden->setVisible(false);
        hidden->setFocusPolicy(Qt::NoFocus);
    }

    // Keyboard focus: the panel's controls in their designed order, then the error log.
    QWidget* order[] = {mssqlpripojitb, vybratsqlitedbb, importovatb, testb, nastavitsqlb,
                        databazenaserverule, prazdnadbb, filtryb, parametrychb, re1};
    for (size_t i = 0; i + 1 < std::size(order); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
    vybratsqlitedbb->setFocus();

    auto wire = [this](TBitBtn* button, void (TForm1::*handler)()) {
        QObject::connect(button, &QPushButton::clicked, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    wire(nastavitsqlb, &TForm1::nastavitsqlbClick);
    wire(mssqlpripojitb, &TForm1::mssqlpripojitbClick);
    wire(vybratsqlitedbb, &TForm1::vybratsqlitedbbClick);
    wire(testb, &TForm1::testbClick);
    wire(prazdnadbb, &TForm1::prazdnadbbClick);
    wire(importovatb, &TForm1::importovatbClick);
    wire(filtryb, &TForm1::filtrybClick);

    // Placed in the centre of the screen at start.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(area.center() - QPoint(ClientWidth / 2, ClientHeight / 2));
    }

    FormCreate();
}

/* The components close with the window; the target connection's destructor rolls back a
   transaction that is still open. */
TForm1::~TForm1() = default;

/* Runs once at creation: the file dialog starts in the program folder, and the error log
   is stretched over the client area that the panel and the two bars leave. */
void TForm1::FormCreate() {
    OpenDialog1->setDirectory(ToQString(ProgramFolder()));
    ArrangeControls();
}

/* Keeps the panel at the top with the window's width, the two bars at the bottom, and
   the error log in between. */
void TForm1::ArrangeControls() {
    const int w = width(), h = height();
    Panel1->setGeometry(0, 0, w, PanelHeight);
    sb1->setGeometry(0, h - StatusHeight, w, StatusHeight);
    pb1->setGeometry(0, h - StatusHeight - ProgressHeight, w, ProgressHeight);
    re1->setGeometry(0, PanelHeight, w, std::max(0, h - PanelHeight - ProgressHeight - StatusHeight));
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeControls();
}

/* A close while a command runs is put off: the command sees Terminating() after its
   current row and ends, and RunCommand then closes the window.  Closing the program
   closes the target connection, which rolls back the interrupted table's transaction. */
void TForm1::closeEvent(QCloseEvent* event) {
    if (FCommandRunning) {
        FTerminating = true;
        event->ignore();
        return;
    }
    event->accept();
}

/* Runs one command as the message loop would; see Unit1.h. */
bool TForm1::RunCommand(const std::function<void()>& handler) {
    if (FCommandRunning) return false;
    FCommandRunning = true;
    try {
        // Whatever way the command ends, the row counter and the progress bar show their
        // last values (their painting may have been held back for the next frame).
        struct TIndicators { TForm1* form; ~TIndicators() { form->PaintIndicators(true); } } indicators{this};
        handler();
    } catch (const ECommandAbort&) {
        // The command has shown its own message, or the window is closing.
    } catch (const Exception& error) {
        DefaultErrorReport(error.Message());
    } catch (const std::exception& error) {
        DefaultErrorReport(Utf8ToAnsi(error.what()));
    }
    FCommandRunning = false;
    if (FTerminating) close();
    return true;
}
