// The console mode: builds the window unseen, sets what an operator would set, runs the
// same command handler through RunCommand, and turns the outcome into an exit status.
// Messages, status text and progress go to standard error, the error log and the
// summary to standard output (see windowops.cpp).
#include "console.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>
#include <QApplication>
#include "Unit1.h"

static const char* const HelpText =
    "Usage:\n"
    "  kvelmora-migrate                      open the window\n"
    "  kvelmora-migrate --import FILE [--database NAME] [--literal]\n"
    "      import the Kvelmora 2 SQLite file FILE into the SQL Server database NAME\n"
    "      (default kvelmora), which is dropped and created anew, exactly as the window's\n"
    "      \"importovat\" button does. --literal writes the values into the statements'\n"
    "      text instead of sending them as parameters. --show shows the window while it\n"
    "      runs (its progress, row counter and error log) instead of the terminal lines.\n"
    "  kvelmora-migrate --empty [--yes] [--database NAME]\n"
    "      create the database NAME when it is missing, or empty its five tables;\n"
    "      without --yes the question is asked here and answered with a or n.\n"
    "  kvelmora-migrate --help               this text\n"
    "\n"
    "The connection settings are read from mssql.udl in the program's folder.\n"
    "Messages and progress go to standard error; rejected rows (the error log) and the\n"
    "summary to standard output.\n"
    "Exit status: 0 every row copied, 2 the run finished with rejected rows,\n"
    "1 the run ended with an error message (or the command line was wrong).\n";

bool IsConsoleCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"--import", "--empty", "--help"})
            if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

struct ConsoleOptions {
    enum { None, Import, Empty, Help } command = None;
    std::string file, database;
    bool literal = false, yes = false, hasDatabase = false, show = false;
};

/* Reads the command line; answers false (after saying why) when it is wrong. */
static bool ParseOptions(int argc, char** argv, ConsoleOptions& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) { std::fprintf(stderr, "%s needs a value\n", arg.c_str()); return false; }
            into = argv[++i];
            return true;
        };
        auto command = [&](decltype(options.command) which) {
            if (options.command != ConsoleOptions::None && options.command != which) {
                std::fprintf(stderr, "only one of --import, --empty and --help can be given\n");
                return false;
            }
            options.command = which;
            return true;
        };
        if (arg == "--help") { if (!command(ConsoleOptions::Help)) return false; }
        else if (arg == "--import") { if (!command(ConsoleOptions::Import) || !value(options.file)) return false; }
        else if (arg == "--empty") { if (!command(ConsoleOptions::Empty)) return false; }
        else if (arg == "--database") { if (!value(options.database)) return false; options.hasDatabase = true; }
        else if (arg == "--literal") options.literal = true;
        else if (arg == "--show") options.show = true;
        else if (arg == "--yes") options.yes = true;
        else { std::fprintf(stderr, "unknown argument: %s\n", arg.c_str()); return false; }
    }
    if (options.literal && options.command != ConsoleOptions::Import) { std::fprintf(stderr, "--literal belongs to --import\n"); return false; }
    if (options.yes && options.command != ConsoleOptions::Empty) { std::fprintf(stderr, "--yes belongs to --empty\n"); return false; }
    if (options.show && options.command != ConsoleOptions::Import) { std::fprintf(stderr, "--show belongs to --import\n"); return false; }
    return true;
}

/* Asks a Yes/No question on the terminal; anything but a yes, and the end of the
   input, is No. */
static bool AskYes(const AnsiString& text) {
    std::string utf8 = AnsiToUtf8(text);
    std::fprintf(stderr, "%s [a/n] ", utf8.c_str());
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) { std::fprintf(stderr, "\n"); return false; }
    for (const char* yes : {"a", "ano", "A", "Ano", "ANO", "y", "yes", "Y", "Yes", "YES"})
        if (answer == yes) return true;
    return false;
}

/* Prints what each table copy of the import did, and when the first row reached the
   target, counted from the program's start. */
static void PrintSummary(const TForm1& form, std::chrono::steady_clock::time_point started) {
    std::printf("%-12s %10s %10s %10s %10s\n", "table", "read", "inserted", "rejected", "seconds");
    for (const auto& table : form.ImportSummary)
        std::printf("%-12s %10d %10d %10d %10.3f\n", AnsiToUtf8(table.Table).c_str(), table.Read, table.Inserted,
                    table.Rejected, table.Seconds);
    if (form.FirstRowInserted != std::chrono::steady_clock::time_point{})
        std::printf("first row inserted after %.3f s\n",
                    std::chrono::duration<double>(form.FirstRowInserted - started).count());
    std::fflush(stdout);
}

int RunConsole(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    ConsoleOptions options;
    if (!ParseOptions(argc, argv, options)) { std::fputs(HelpText, stderr); return 1; }
    if (options.command == ConsoleOptions::Help) { std::fputs(HelpText, stdout); return 0; }

    // The toolkit's own notes (about the missing desktop and the like) would only clutter
    // what scripts read; its critical errors still come through.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    // No desktop is needed: without a display the window is built offscreen (also when
    // --show asks for it to be shown).
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    LoadRegionalSettings();
    TForm1 form(!options.show);
    if (options.show) form.show();

    bool errorShown = false;
    form.MessageBoxHook = [&](const AnsiString& text, const AnsiString& caption, TMsgDlgType icon, TMsgDlgButtons buttons) {
        if (buttons == mbYesNo) return (options.yes || AskYes(caption + " " + text)) ? mrYes : mrNo;
        std::string line = AnsiToUtf8(caption + " " + text);
        std::fprintf(stderr, "%s\n", line.c_str());
        if (icon == mtError) errorShown = true;
        return mrOk;
    };

    if (options.hasDatabase) form.databazenaserverule->SetText(Utf8ToAnsi(options.database));
    if (options.command == ConsoleOptions::Import) {
        AnsiString path = Utf8ToAnsi(options.file);
        form.Label1->SetCaption(path);
        form.ASQLite3DB1.Database = path;
        form.parametrychb->SetChecked(!options.literal);
        form.RunCommand([&form] { form.importovatbClick(); });
        if (!form.ImportSummary.empty()) PrintSummary(form, started);
        if (errorShown) return 1;
        for (const auto& table : form.ImportSummary)
            if (table.Rejected > 0) return 2;
        return 0;
    }
    form.RunCommand([&form] { form.prazdnadbbClick(); });
    return errorShown ? 1 : 0;
}
