// The window's control kinds under the names the system uses, as thin wrappers of Qt
// widgets.  Captions and texts are 8-bit ANSI text at this boundary.
#pragma once
#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include "../platform/rtl/SysUtils.h"

QString ToQString(const AnsiString& text);     // ANSI code page -> QString
AnsiString FromQString(const QString& text);   // QString -> ANSI code page

class TPanel : public QFrame {
public:
    using QFrame::QFrame;
};

class TLabel : public QLabel {
public:
    using QLabel::QLabel;
    AnsiString Caption() const { return FromQString(text()); }
    void SetCaption(const AnsiString& caption) { setText(ToQString(caption)); adjustSize(); }
};

class TBitBtn : public QPushButton {
public:
    using QPushButton::QPushButton;
};

class TCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    bool Checked() const { return isChecked(); }
    void SetChecked(bool value) { setChecked(value); }
};

// A line edit with its own label above it.
class TLabeledEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    AnsiString Text() const { return FromQString(text()); }
    void SetText(const AnsiString& value) { setText(ToQString(value)); }
    TLabel* EditLabel = nullptr;
};

class TRichEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
};

class TProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
};

class TStatusBar : public QStatusBar {
public:
    using QStatusBar::QStatusBar;
};

// The file-open dialog: Qt's own dialog, so that it looks the same everywhere and tests
// can drive it.
class TOpenDialog : public QFileDialog {
public:
    explicit TOpenDialog(QWidget* parent = nullptr) : QFileDialog(parent) {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
        setAcceptMode(QFileDialog::AcceptOpen);
    }
};
