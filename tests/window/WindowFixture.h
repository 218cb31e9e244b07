// Helpers shared by the window tests.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include "app/Unit1.h"

// UTF-8 text of the tests as the system's 8-bit text.
inline AnsiString A(const char* utf8) { return Utf8ToAnsi(utf8); }

// One message box that the window showed, as its hook received it.
struct ShownBox {
    AnsiString text, caption;
    TMsgDlgType icon;
    TMsgDlgButtons buttons;
};

// Records every message box and plain message of a window; a question is answered
// with `yesNo`.
struct BoxRecorder {
    std::vector<ShownBox> boxes;
    std::vector<AnsiString> plain;
    TModalResult yesNo = mrNo;
    void Attach(TForm1& form) {
        form.MessageBoxHook = [this](const AnsiString& text, const AnsiString& caption, TMsgDlgType icon, TMsgDlgButtons buttons) {
            boxes.push_back({text, caption, icon, buttons});
            return buttons == mbYesNo ? yesNo : mrOk;
        };
        form.ShowMessageHook = [this](const AnsiString& text) { plain.push_back(text); };
    }
};

// Runs `act` on the next modal dialog that opens (polling, as a modal exec() blocks the
// caller), and records its class name.  Gives up after `ms`.
inline void OnNextModal(std::function<void(QWidget*)> act, int ms = 5000) {
    // The deadline is wall-clock time and is checked first, so that a watcher whose test
    // ended without a modal (the timer only ticks when an event loop runs, which may be
    // in the next test) stops instead of acting on the next test's modal.
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, clock, ms] {
        if (clock->elapsed() > ms) {
            timer->stop();
            timer->deleteLater();
        } else if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start(20);
}
