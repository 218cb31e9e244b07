// The load test: 10001 literal INSERTs of the first repair record of the target's own
// opravy table, all in one transaction.  Hidden from the operator.
#include <array>
#include "app/Unit1.h"
#include "migration/renderings.h"

namespace {

// The column list of the copies; the identity column cislozakazky is left out so that
// the server numbers every copy.
const AnsiString HeadLines[3] = {
    "insert into opravy (datumprijeti,datumovereni,datumodeslani,datumprijetizpet,datumzhotoveni,datumpredani,druhzbozi,prislusenstvi,stav,seriovecislo,vadadlezakaznika,prijal,provedl,",
    "zakaznikjmeno,zakaznikkontakt,vysledek,poznamka,popispraci,internipoznamka,cenaprace,vadaoverena,pozadovanereseni,vyrizenidodnu,",
    "predatumzhotoveni,log,aktstav,precena,udaj1,udaj2,udaj3,udaj4,udaj5,naklady,reklamace,datumprodeje,datumdodavateli,datumoddodavatele,cislodokladu,nazevdodavatele,dodacilist,rma,zpusobvyrizenid,noveseriovecislo,iddletypu,externiodkaz)values(",
};

enum TCopyRendering { crQuotedCopy, crPlainNumber, crDecimalNumber };

// Answers the rendering of a position 1..45.  `naklady` (33) is a decimal number like
// `cenaprace` and `precena`: as a plain number under a decimal comma a fractional amount
// would split into two values and every statement would be refused.
TCopyRendering RenderingAt(int position) {
    switch (position) {
    case 20: case 27: case 33: return crDecimalNumber;
    case 23: case 34: case 44: return crPlainNumber;
    default: return crQuotedCopy;
    }
}

// Answers the 45 value lines of the record at the query's current row, with every
// double quote already removed.  An empty result gives the empty text everywhere.
std::array<AnsiString, 45> ValueLines(TADOQuery& record) {
    std::array<AnsiString, 45> lines;
    const bool empty = record.Eof();
    for (int position = 1; position <= 45; ++position) {
        TADOField& field = record.Fields(position);
        const AnsiString text = empty ? AnsiString() : field.AsString();
        AnsiString& line = lines[position - 1];
        switch (RenderingAt(position)) {
        case crDecimalNumber: AppendDecimalNumber(line, text); break;
        case crPlainNumber:   AppendPlainNumber(line, text); break;
        case crQuotedCopy:    AppendQuotedCopy(line, text, position == 45); break;
        }
        std::erase(line, '"');
    }
    return lines;
}

}  // namespace

// Handler of the hidden "testb".  Uses the connection as found (the hidden connect
// command leaves it on the target database); nothing is caught, and after a failure the
// transaction stays open until the connection closes.
void TForm1::testbClick() {
    ADOQuery1.SQL.Clear();
    ADOQuery1.SQL.Add("select * from opravy");
    ADOQuery1.Open();
    ADOQuery1.First();
    ADOConnection1.BeginTrans();
    ProgressMax(10000);
    // The 10001 statements are identical: the record's lines are rendered at the first
    // pass and reused.
    std::array<AnsiString, 45> values;
    for (int i = 0; i <= 10000; ++i) {
        if (i == 0) values = ValueLines(ADOQuery1);
        TStringList& sql = adoquery1pom.SQL;
        sql.Clear();
        for (const AnsiString& head : HeadLines) sql.Add(head);
        for (const AnsiString& value : values) sql.Add(value);
        RowCounter(i);
        adoquery1pom.ExecSQL();
        ProgressPosition(i);
        ProcessMessages();
        if (Terminating()) throw ECommandAbort{};
    }
    ADOConnection1.CommitTrans();
}
