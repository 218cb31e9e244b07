// Start-up: the application object, the regional settings, the main window (whose
// creation runs FormCreate), and the message loop until the window is closed.  When the
// window is freed at the end, the target connection closes and rolls back what is open.
#include <QApplication>
#include "Unit1.h"
#include "console.h"

int main(int argc, char** argv) {
    if (IsConsoleCommandLine(argc, argv)) return RunConsole(argc, argv);
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    LoadRegionalSettings();
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
