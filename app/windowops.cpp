// The window operations: the one seam between the commands and the screen.  On screen
// they act on the window's widgets; in the console mode (a headless window) they also
// go to the terminal: messages, status text and progress to standard error, the error
// log to standard output.  Tests and the console mode answer modal boxes through hooks.
#include "Unit1.h"

#include <chrono>
#include <cstdio>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

/* Writes 8-bit text to a terminal stream in UTF-8. */
static void Print(FILE* stream, const AnsiString& text) {
    std::string utf8 = AnsiToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

/* Milliseconds of a steady clock, for throttling the console's progress lines. */
static long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

/* A modal message over the window; answers the button pressed.  Button texts are Czech
   like the rest of the window. */
TModalResult TForm1::MessageBox(const AnsiString& text, const AnsiString& caption, TMsgDlgType icon, TMsgDlgButtons buttons) {
    PaintIndicators(true);
    if (MessageBoxHook) return MessageBoxHook(text, caption, icon, buttons);
    if (FHeadless) {
        // Nobody can answer: a question is answered No, the harmless choice.
        Print(stderr, caption + " " + text + "\n");
        return buttons == mbYesNo ? mrNo : mrOk;
    }
    QMessageBox box(icon == mtError ? QMessageBox::Critical : icon == mtWarning ? QMessageBox::Warning : QMessageBox::Information,
                    ToQString(caption), ToQString(text), QMessageBox::NoButton, this);
    if (buttons == mbYesNo) {
        QPushButton* yes = box.addButton(QString::fromUtf8("Ano"), QMessageBox::YesRole);
        box.addButton(QString::fromUtf8("Ne"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.exec();
        return box.clickedButton() == yes ? mrYes : mrNo;
    }
    box.addButton(QString::fromUtf8("OK"), QMessageBox::AcceptRole);
    box.exec();
    return mrOk;
}

/* A modal message with the program's title as caption, no icon, and an OK button. */
void TForm1::ShowMessage(const AnsiString& text) {
    PaintIndicators(true);
    if (ShowMessageHook) { ShowMessageHook(text); return; }
    if (FHeadless) { Print(stderr, AnsiString(ProgramTitle) + ": " + text + "\n"); return; }
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(ProgramTitle), ToQString(text), QMessageBox::NoButton, this);
    box.addButton(QString::fromUtf8("OK"), QMessageBox::AcceptRole);
    box.exec();
}

/* Replaces the text of the status line; an empty text clears it. */
void TForm1::StatusText(const AnsiString& text) {
    if (text.empty()) sb1->clearMessage();
    else sb1->showMessage(ToQString(text));
    if (FHeadless && !text.empty()) Print(stderr, text + "\n");
}

void TForm1::ProgressMax(int n) {
    FProgressMax = n;
    pb1->setRange(0, n);
}

void TForm1::ProgressPosition(int i) {
    pb1->setValue(i);
    if (FHeadless) PrintProgress(i == FProgressMax && i > 0);
}

/* The row counter shows the number in decimal as the caption of Label2. */
void TForm1::RowCounter(int n) {
    // Called for every row: the label resizes itself to its text only when the number
    // of characters changes, since measuring the text costs more than the row itself.
    const QString text = QString::number(n);
    const bool resize = text.size() != Label2->text().size();
    Label2->setText(text);
    if (resize) Label2->adjustSize();
}

/* Console mode: the progress at most twice a second, and always when a table is done,
   so that a long copy does not flood the terminal. */
void TForm1::PrintProgress(bool force) {
    long long now = NowMs();
    if (!force && now - FLastProgressPrint < 500) return;
    FLastProgressPrint = now;
    Print(stderr, "  " + IntToStr(pb1->value()) + " / " + IntToStr(FProgressMax) + "\n");
}

/* Adds one addition at the end of the log.  Line breaks inside it show as lines, and an
   addition that ends with a line break leaves an empty line after it. */
void TForm1::ErrorLogAppend(const AnsiString& text) {
    QString lines = ToQString(text);
    lines.replace(QString("\r\n"), QString("\n"));
    lines.replace(QChar('\r'), QChar('\n'));
    re1->appendPlainText(lines);
    if (FHeadless) Print(stdout, FromQString(lines) + "\n");
}

void TForm1::ErrorLogClear() {
    re1->clear();
}

/* Lets the window paint and take input, and returns at once. */
/* Lets the window paint and take input, and returns at once.  Input is handled after every
   row; the row counter and the progress bar, which change with every row, are painted at
   most about sixty times a second: painting them for every row cost the import a sixth
   of its speed, and nobody can read a counter that changes faster.  Their values are
   always current (Caption, value); only the painting waits for the next frame. */
void TForm1::ProcessMessages() {
    const long long now = NowMs();
    const bool paint = now - FLastIndicatorPaint >= 16;
    if (paint) FLastIndicatorPaint = now;
    PaintIndicators(paint);
    QCoreApplication::processEvents();
}

/* Lets the row counter and the progress bar be painted (enabling queues the paint of what
   changed meanwhile) or holds their painting back until the next frame. */
void TForm1::PaintIndicators(bool enabled) {
    if (Label2->updatesEnabled() == enabled) return;
    Label2->setUpdatesEnabled(enabled);
    pb1->setUpdatesEnabled(enabled);
}

/* An error that escaped a command: an error icon, the program's title as caption, and
   the message with a full stop appended when its last character sorts after "." in the
   character code (bytes compare unsigned, so a closing Czech letter gets one too). */
void TForm1::DefaultErrorReport(const AnsiString& message) {
    AnsiString text = message;
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
    MessageBox(text, ProgramTitle, mtError, mbOK);
}
