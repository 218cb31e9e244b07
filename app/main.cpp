// Start-up: the application object, the regional settings, the main window (whose
// creation runs FormCreate), and the message loop until the window is closed.  When the
// window is freed at the end, the target connection closes and rolls back what is open.
#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include "Unit1.h"
#include "console.h"

int main(int argc, char** argv) {
    if (IsConsoleCommandLine(argc, argv)) return RunConsole(argc, argv);
    // Without a desktop the window cannot open: say what can be done instead of letting
    // the toolkit abort.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "kvelmora-migrate: no display for the window; see kvelmora-migrate --help for the console mode\n");
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    LoadRegionalSettings();
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
