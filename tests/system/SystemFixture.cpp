// The fixture of the system tests (SystemFixture.h).
#include "SystemFixture.h"
#include <cstdio>
#include <fstream>
#include <sqlite3.h>
#include <QApplication>
#include "target/sqlnames.h"

AnsiString A(const std::string& utf8) { return Utf8ToAnsi(utf8); }
std::string U(const AnsiString& ansi) { return AnsiToUtf8(ansi); }

std::string T(const std::string& utf8) {
    static const char hex[] = "0123456789ABCDEF";
    std::string bytes = A(utf8), out = "CAST(X'";
    for (unsigned char c : bytes) { out += hex[c >> 4]; out += hex[c & 15]; }
    return out + "' AS TEXT)";
}

const char* const V2Material =
    "CREATE TABLE material (id integer, cislozakazky integer, kod varchar(50), nazev varchar(255), "
    "seriovecislo varchar(100), cena float, pocet float, udaj1 varchar(255), udaj2 varchar(255));";
const char* const V2Prematerial =
    "CREATE TABLE prematerial (id integer, kod varchar(50), nazev varchar(255), cena float, udaj1 varchar(255), "
    "udaj2 varchar(255));";
const char* const V2Zakaznici =
    "CREATE TABLE zakaznici (id integer, nazevfirmy varchar(255), jmeno varchar(255), telefon varchar(50), "
    "mobil varchar(50), skype varchar(100), email varchar(255), icq varchar(50), www varchar(255), ulice varchar(255), "
    "obec varchar(255), psc varchar(10), ico varchar(20), dico varchar(20), pico varchar(10), poznamka text, "
    "udaj1 varchar(255), udaj2 varchar(255), udaj3 varchar(255));";
const char* const V2Users =
    "CREATE TABLE users (userid integer, uzivatel varchar(100), heslo varchar(100), typ varchar(20), pridan datetime, "
    "udaj1 varchar(255), udaj2 varchar(255));";
const char* const V2Opravy =
    "CREATE TABLE opravy (cislozakazky integer, datumprijeti datetime, datumovereni datetime, datumodeslani datetime, "
    "datumprijetizpet datetime, datumzhotoveni datetime, datumpredani datetime, druhzbozi varchar(255), "
    "prislusenstvi varchar(255), stav varchar(255), seriovecislo varchar(100), vadadlezakaznika text, prijal varchar(100), "
    "provedl varchar(100), zakaznikjmeno varchar(255), zakaznikkontakt varchar(255), vysledek text, poznamka text, "
    "popispraci text, internipoznamka text, cenaprace float, vadaoverena text, pozadovanereseni text, "
    "vyrizenidodnu integer, predatumzhotoveni date, log text, aktstav varchar(100), precena float, udaj1 varchar(255), "
    "udaj2 varchar(255), udaj3 varchar(255), udaj4 varchar(255), udaj5 varchar(255), naklady float, reklamace integer, "
    "datumprodeje date, datumdodavateli datetime, datumoddodavatele datetime, cislodokladu varchar(100), "
    "nazevdodavatele varchar(255), dodacilist varchar(100), rma varchar(100), zpusobvyrizenid varchar(255), "
    "noveseriovecislo varchar(100), iddletypu integer, externiodkaz varchar(255));";

std::string V2AllTables() {
    return std::string(V2Material) + V2Prematerial + V2Zakaznici + V2Users + V2Opravy;
}

std::string OpravyInsert(int cislozakazky, const std::map<int, std::string>& values) {
    std::string sql = "INSERT INTO opravy VALUES(";
    for (int pos = 0; pos < 46; ++pos) {
        std::string v;
        auto it = values.find(pos);
        if (it != values.end()) v = it->second;
        else if (pos == 0) v = std::to_string(cislozakazky);
        else if ((pos >= 1 && pos <= 6) || pos == 36 || pos == 37) v = "'2010-03-15 10:00:00'";
        else if (pos == 24 || pos == 35) v = "'2010-03-25'";
        else if (pos == 20 || pos == 27 || pos == 33) v = "0";
        else if (pos == 23 || pos == 34 || pos == 44) v = "0";
        else v = "'t" + std::to_string(pos) + "'";
        sql += (pos ? "," : "") + v;
    }
    return sql + ");";
}

void SystemTest::SetUp() {
    FormatSettings = CzechFormatSettings();
    server = std::make_unique<StandinProcess>();
    folder = MakeTempDir("kvelmora-system");
    server->WriteUdl(folder);
    std::ifstream in(std::string(SOURCE_DIR) + "/resources/schemams.sql", std::ios::binary);
    std::ofstream out(folder + "/schemams.sql", std::ios::binary);
    out << in.rdbuf();
    out.close();

    form = std::make_unique<TForm1>(true);
    form->ProgramFolderOverride = Utf8ToAnsi(folder + "/");
    form->MessageBoxHook = [this](const AnsiString& text, const AnsiString& caption, TMsgDlgType icon, TMsgDlgButtons buttons) {
        boxes.push_back({text, caption, icon, buttons});
        if (buttons != mbYesNo) return mrOk;
        if (answers.empty()) return mrNo;
        TModalResult answer = answers.front();
        answers.pop_front();
        return answer;
    };
    form->ShowMessageHook = [this](const AnsiString& text) { plainMessages.push_back(text); };
}

void SystemTest::TearDown() {
    form.reset();
    server.reset();
    std::string cmd = "rm -rf '" + folder + "'";
    if (std::system(cmd.c_str()) != 0) { /* a leftover temporary folder is harmless */ }
}

void SystemTest::Click(void (TForm1::*handler)()) {
    TForm1* f = form.get();
    f->RunCommand([f, handler] { (f->*handler)(); });
}

void SystemTest::Import(const std::string& source, bool parameterMode, const std::string& database) {
    form->Label1->SetCaption(A(source));
    form->databazenaserverule->SetText(A(database));
    form->parametrychb->SetChecked(parameterMode);
    Click(&TForm1::importovatbClick);
}

std::string SystemTest::MakeSource(const std::string& sql) {
    static int counter = 0;
    std::string path = folder + "/source" + std::to_string(++counter) + ".sqb";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << "fixture SQL failed: " << (error ? error : "?") << "\n" << sql;
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return path;
}

std::unique_ptr<OdbcClient> SystemTest::Target(const std::string& database) {
    auto client = std::make_unique<OdbcClient>(server->OdbcConnectionString());
    if (!database.empty()) client->Exec("USE " + U(DelimitedName(A(database))));
    return client;
}

std::vector<std::string> SystemTest::LogLines() const {
    std::vector<std::string> lines;
    QString text = form->re1->toPlainText();
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split('\n')) lines.push_back(U(FromQString(line)));
    return lines;
}

std::vector<std::string> SystemTest::BoxTexts() const {
    std::vector<std::string> texts;
    for (const TBox& box : boxes) texts.push_back(U(box.Text));
    return texts;
}
