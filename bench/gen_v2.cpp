// Writes a version-2 Kvelmora database of a chosen size for the benchmarks: the five
// tables with the declared types version 2 used, realistic Czech text stored as cp1250
// bytes, NULLs, quotes, and dates in every stored form.
// Usage: gen_v2 OUT.sqb [--opravy N] [--zakaznici N] [--material N] [--prematerial N] [--users N] [--seed N]
#include <sqlite3.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// UTF-8 source text to the cp1250 bytes a version-2 file stores.
std::string Cp1250(const std::string& utf8) {
    static iconv_t cd = iconv_open("CP1250//TRANSLIT", "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t outLeft = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv(cd, &in, &inLeft, &o, &outLeft);
    out.resize(out.size() - outLeft);
    return out;
}

const char* const kWords[] = {"Oprava", "displeje", "výměna", "baterie", "nabíjecí", "konektor", "čištění",
                              "základní", "deska", "přehřívání", "zákazník", "reklamace", "Žďár", "Šumperk",
                              "\"Kabel USB\"", "x'y", "  odsazeno  ", "ůúěščřžýáíé", "notebook", "tiskárna"};
const char* const kDates[] = {"2010-03-15 14:30:05.250", "2010-03-15", "2010-03-15 14:30", "2010-03-15 14:30:05",
                              "2011-12-31 23:59:59.999", "2009-11-02 08:15:00", "", "2010-13-01"};

struct Gen {
    std::mt19937_64 rng;
    std::string Text(int words) {
        std::string t;
        for (int i = 0; i < words; ++i) {
            if (i) t += ' ';
            t += kWords[rng() % (sizeof kWords / sizeof *kWords)];
        }
        return Cp1250(t);
    }
    const char* Date() { return kDates[rng() % (sizeof kDates / sizeof *kDates)]; }
    bool Null(int oneIn) { return rng() % oneIn == 0; }
};

void Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "%s\n%s\n", err, sql);
        exit(1);
    }
}

// Fills one table: `columns` is the number of '?' in the INSERT; `bind` binds a row.
template <class Bind>
void Fill(sqlite3* db, const char* insert, int rows, Bind bind) {
    sqlite3_stmt* st;
    if (sqlite3_prepare_v2(db, insert, -1, &st, nullptr) != SQLITE_OK) { fprintf(stderr, "%s\n", sqlite3_errmsg(db)); exit(1); }
    for (int r = 1; r <= rows; ++r) {
        bind(st, r);
        if (sqlite3_step(st) != SQLITE_DONE) { fprintf(stderr, "%s\n", sqlite3_errmsg(db)); exit(1); }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    sqlite3_finalize(st);
}

void BindText(sqlite3_stmt* st, int i, const std::string& t) { sqlite3_bind_text(st, i, t.data(), (int)t.size(), SQLITE_TRANSIENT); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) { fprintf(stderr, "usage: gen_v2 OUT.sqb [--opravy N] [--zakaznici N] [--material N] [--prematerial N] [--users N] [--seed N]\n"); return 2; }
    int opravy = 200000, zakaznici = 50000, material = 20000, prematerial = 2000, users = 20;
    uint64_t seed = 42;
    for (int i = 2; i + 1 < argc; i += 2) {
        int v = atoi(argv[i + 1]);
        if (!strcmp(argv[i], "--opravy")) opravy = v;
        else if (!strcmp(argv[i], "--zakaznici")) zakaznici = v;
        else if (!strcmp(argv[i], "--material")) material = v;
        else if (!strcmp(argv[i], "--prematerial")) prematerial = v;
        else if (!strcmp(argv[i], "--users")) users = v;
        else if (!strcmp(argv[i], "--seed")) seed = strtoull(argv[i + 1], nullptr, 10);
    }
    remove(argv[1]);
    sqlite3* db;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) { fprintf(stderr, "cannot create %s\n", argv[1]); return 1; }
    Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;");
    Exec(db, "CREATE TABLE material (id integer PRIMARY KEY, cislozakazky integer, kod varchar(50), nazev varchar(255),"
             " seriovecislo varchar(100), cena float, pocet float, udaj1 varchar(255), udaj2 varchar(255))");
    Exec(db, "CREATE TABLE prematerial (id integer PRIMARY KEY, kod varchar(50), nazev varchar(255), cena float,"
             " udaj1 varchar(255), udaj2 varchar(255))");
    Exec(db, "CREATE TABLE zakaznici (id integer PRIMARY KEY, nazevfirmy varchar(255), jmeno varchar(255), telefon varchar(50),"
             " mobil varchar(50), skype varchar(100), email varchar(100), icq varchar(50), www varchar(100), ulice varchar(255),"
             " obec varchar(255), psc varchar(20), ico varchar(20), dico varchar(20), pico varchar(10), poznamka text,"
             " udaj1 varchar(255), udaj2 varchar(255), udaj3 varchar(255))");
    Exec(db, "CREATE TABLE users (userid integer PRIMARY KEY, uzivatel varchar(50), heslo varchar(50), typ varchar(20),"
             " pridan datetime, udaj1 varchar(255), udaj2 varchar(255))");
    Exec(db, "CREATE TABLE opravy (cislozakazky integer PRIMARY KEY, datumprijeti datetime, datumovereni datetime,"
             " datumodeslani datetime, datumprijetizpet datetime, datumzhotoveni datetime, datumpredani datetime,"
             " druhzbozi varchar(100), prislusenstvi varchar(255), stav varchar(255), seriovecislo varchar(100),"
             " vadadlezakaznika text, prijal varchar(50), provedl varchar(50), zakaznikjmeno varchar(255),"
             " zakaznikkontakt varchar(255), vysledek text, poznamka text, popispraci text, internipoznamka text,"
             " cenaprace float, vadaoverena text, pozadovanereseni text, vyrizenidodnu integer, predatumzhotoveni datetime,"
             " log text, aktstav varchar(50), precena float, udaj1 varchar(255), udaj2 varchar(255), udaj3 varchar(255),"
             " udaj4 varchar(255), udaj5 varchar(255), naklady float, reklamace integer, datumprodeje datetime,"
             " datumdodavateli datetime, datumoddodavatele datetime, cislodokladu varchar(50), nazevdodavatele varchar(255),"
             " dodacilist varchar(50), rma varchar(50), zpusobvyrizenid varchar(100), noveseriovecislo varchar(100),"
             " iddletypu integer, externiodkaz varchar(255))");
    Gen g{std::mt19937_64(seed)};

    Fill(db, "INSERT INTO material VALUES (?,?,?,?,?,?,?,?,?)", material, [&](sqlite3_stmt* st, int r) {
        sqlite3_bind_int(st, 1, r);
        sqlite3_bind_int(st, 2, 1000 + r % 5000);
        BindText(st, 3, "M-" + std::to_string(r));
        BindText(st, 4, g.Text(3));
        if (!g.Null(5)) BindText(st, 5, "SN" + std::to_string(g.rng() % 1000000));
        sqlite3_bind_double(st, 6, (g.rng() % 100000) / 100.0);
        sqlite3_bind_double(st, 7, 1 + g.rng() % 10);
        if (!g.Null(3)) BindText(st, 8, g.Text(1));
        BindText(st, 9, g.Text(1));
    });
    Fill(db, "INSERT INTO prematerial VALUES (?,?,?,?,?,?)", prematerial, [&](sqlite3_stmt* st, int r) {
        sqlite3_bind_int(st, 1, r);
        BindText(st, 2, "P-" + std::to_string(r));
        BindText(st, 3, g.Text(3));
        sqlite3_bind_double(st, 4, (g.rng() % 10000) / 4.0);
        BindText(st, 5, g.Text(1));
        if (!g.Null(4)) BindText(st, 6, g.Text(1));
    });
    Fill(db, "INSERT INTO zakaznici VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", zakaznici, [&](sqlite3_stmt* st, int r) {
        sqlite3_bind_int(st, 1, r);
        for (int c = 2; c <= 19; ++c) {
            if (c == 15) { BindText(st, c, (const char* const[]){"0", "1", "", " 0 ", "ano"}[g.rng() % 5]); continue; }
            if (g.Null(6)) continue;
            BindText(st, c, g.Text(c == 16 ? 12 : 2));
        }
    });
    Fill(db, "INSERT INTO users VALUES (?,?,?,?,?,?,?)", users, [&](sqlite3_stmt* st, int r) {
        sqlite3_bind_int(st, 1, r);
        BindText(st, 2, "user" + std::to_string(r));
        BindText(st, 3, "heslo'" + std::to_string(r));
        BindText(st, 4, std::to_string(r % 3));
        if (!g.Null(4)) BindText(st, 5, "2009-11-02 08:15:00");
        BindText(st, 6, g.Text(1));
        BindText(st, 7, g.Text(1));
    });
    const int dateCols[] = {2, 3, 4, 5, 6, 7, 25, 36, 37, 38};
    const int intCols[] = {24, 35, 45};
    const int floatCols[] = {21, 28, 34};
    Fill(db, "INSERT INTO opravy VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
         opravy, [&](sqlite3_stmt* st, int r) {
             sqlite3_bind_int(st, 1, r);
             for (int c = 2; c <= 46; ++c) {
                 bool isDate = std::find(std::begin(dateCols), std::end(dateCols), c) != std::end(dateCols);
                 bool isInt = std::find(std::begin(intCols), std::end(intCols), c) != std::end(intCols);
                 bool isFloat = std::find(std::begin(floatCols), std::end(floatCols), c) != std::end(floatCols);
                 if (isDate) { if (!g.Null(8)) BindText(st, c, g.Date()); }
                 else if (isInt) sqlite3_bind_int(st, c, int(g.rng() % 30));
                 else if (isFloat) sqlite3_bind_double(st, c, (g.rng() % 1000000) / (c == 34 ? 1.0 : 100.0));
                 else if (!g.Null(7)) BindText(st, c, g.Text(c == 26 ? 25 : 3));
             }
         });
    Exec(db, "COMMIT;");
    sqlite3_close(db);
    return 0;
}
