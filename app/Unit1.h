// The system's one window.  Every component is a field of TForm1 and every command is a
// method of it; each subsystem defines its methods in its own folder:
//   app/        start-up, layout, window operations, the small commands
//   target/     connect-on-demand, working-database setup, probes, vytvordb, prazdnadbbClick
//   migration/  importovatbClick, the table copy, the five table mappings
//   tools/      filtrybClick, testbClick
#pragma once
#include <chrono>
#include <functional>
#include <vector>
#include <QWidget>
#include "vcl.h"
#include "../platform/ado/ADODB.h"
#include "../platform/asqlite3/ASQLite3.h"

struct TTableMapping;

// Answers of the message box.
enum TModalResult { mrOk = 1, mrYes = 6, mrNo = 7 };
enum TMsgDlgType { mtError, mtInformation, mtWarning };
enum TMsgDlgButtons { mbOK, mbYesNo };

// Thrown by connect-on-demand after its message: ends the calling command at once,
// quietly (the handler wrapper swallows it).
struct ECommandAbort {};

class TForm1 : public QWidget {
public:
    // headless: the window is built but never shown; the window operations go to the
    // terminal (console mode).
    explicit TForm1(bool headless = false);
    ~TForm1() override;

    // --- components (layout: app/Unit1.cpp) ---
    TPanel* Panel1;
    TLabel* Label3;  TBitBtn* nastavitsqlb;    TBitBtn* mssqlpripojitb;
    TLabel* Label4;  TBitBtn* vybratsqlitedbb; TBitBtn* testb;
    TLabel* Label1;  TLabel* Label2;
    TLabeledEdit* databazenaserverule;         TBitBtn* prazdnadbb;
    TLabel* Label5;  TBitBtn* importovatb;     TLabel* Label7; TLabel* Label6;
    TCheckBox* parametrychb;
    TLabel* lbl1;    TBitBtn* filtryb;         TLabel* lbl2;   TLabel* lbl3;
    TLabel* Label8;
    TRichEdit* re1;
    TProgressBar* pb1;
    TStatusBar* sb1;
    TOpenDialog* OpenDialog1;

    TADOConnection ADOConnection1;
    TADOCommand ADOCommand1{&ADOConnection1};
    TADOQuery adoquery1pom{&ADOConnection1};
    TADOQuery ADOQuery1{&ADOConnection1};
    TASQLite3DB ASQLite3DB1;
    TASQLite3Query Query1{&ASQLite3DB1};

    // --- handlers ---
    void FormCreate();
    void vybratsqlitedbbClick();
    void nastavitsqlbClick();
    void mssqlpripojitbClick();
    void importovatbClick();      // migration/importrun.cpp
    void prazdnadbbClick();       // target/emptydb.cpp
    void filtrybClick();          // tools/filtry.cpp
    void testbClick();            // tools/loadtest.cpp

    // --- target server access (target/) ---
    void pripojitnavyzadani();    // connect-on-demand; on failure shows its message and throws ECommandAbort
    void pripojit();              // plain connect, unguarded
    void odpojit();               // disconnect
    void nastavitpracovnidb();    // working-database setup
    bool databazeexistuje(const AnsiString& name);
    bool tabulkaexistuje(const AnsiString& name);
    bool poleexistuje(const AnsiString& field, const AnsiString& table);
    bool vytvordb(const AnsiString& name);

    // --- migration (migration/) ---
    void importtabulky(const TTableMapping& mapping);   // one table copy

    // What each table copy of the last import run did, for the console mode's summary.
    struct TTableSummary { AnsiString Table; int Read = 0; int Inserted = 0; int Rejected = 0; double Seconds = 0; };
    std::vector<TTableSummary> ImportSummary;
    // When the run's first row reached the target (the clock's epoch until then).
    std::chrono::steady_clock::time_point FirstRowInserted{};

    // --- the data the window holds for the commands ---
    AnsiString ProgramFolder() const;        // ends in '/'
    AnsiString ProgramFolderOverride;        // tests only: when set, ProgramFolder() answers it
    AnsiString SourcePath() const { return Label1->Caption(); }
    AnsiString TargetDatabaseName() const { return databazenaserverule->Text(); }
    bool ParameterMode() const { return parametrychb->Checked(); }

    // --- window operations: the one seam between the commands and the screen ---
    TModalResult MessageBox(const AnsiString& text, const AnsiString& caption, TMsgDlgType icon, TMsgDlgButtons buttons);
    void ShowMessage(const AnsiString& text);        // plain message, program's title as caption
    void StatusText(const AnsiString& text);
    void ProgressMax(int n);
    void ProgressPosition(int i);
    void RowCounter(int n);
    void ErrorLogAppend(const AnsiString& text);     // one addition; line breaks inside show as lines
    void ErrorLogClear();
    void ProcessMessages();
    void DefaultErrorReport(const AnsiString& message);  // error icon, program's title, full-stop rule

    // Runs a handler as the message loop would: one command at a time (a click during a
    // running command does nothing), and an error that escapes it shown as the default
    // error report.  Answers false when the click was ignored.
    bool RunCommand(const std::function<void()>& handler);
    bool CommandRunning() const { return FCommandRunning; }
    // Set when the window is closing: the running command stops after the current row.
    bool Terminating() const { return FTerminating; }

    // Tests and the console mode answer modal boxes here instead of the screen.
    std::function<TModalResult(const AnsiString& text, const AnsiString& caption, TMsgDlgType, TMsgDlgButtons)> MessageBoxHook;
    std::function<void(const AnsiString& text)> ShowMessageHook;

    bool Headless() const { return FHeadless; }

protected:
    void closeEvent(class QCloseEvent* event) override;
    void resizeEvent(class QResizeEvent* event) override;

private:
    bool FHeadless;
    bool FCommandRunning = false;
    bool FTerminating = false;
    int FProgressMax = 100;
    long long FLastProgressPrint = 0;   // console mode: when progress was last printed (ms)
    void PrintProgress(bool force);
    long long FLastIndicatorPaint = 0;  // when the row counter and progress bar were last let paint (ms)
    void PaintIndicators(bool enabled);
    void ArrangeControls();
};

extern const char* const ProgramTitle;
