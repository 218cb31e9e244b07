// The table copy: every row of one source table becomes one INSERT in the target table
// of the same name, inside one transaction, with identity insertion switched on.  What
// differs between the tables is data, the table mapping (TableMapping.h).
#include <chrono>
#include "app/Unit1.h"
#include "TableMapping.h"
#include "renderings.h"

namespace {

// Keeps the console summary's seconds of one table current however the copy ends.
struct TSummaryClock {
    std::vector<TForm1::TTableSummary>& summary;
    size_t slot;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    ~TSummaryClock() {
        summary[slot].Seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
};

// Answers a value's number text: the value read with the column's parameter-mode
// accessor and written as text; a NULL gives the empty text.  A text that the accessor
// cannot convert raises EConvertError here, outside the row's guard, as in parameter mode.
AnsiString NumberText(TField& field, TSourceRead read) {
    if (field.IsNull()) return AnsiString();
    switch (read) {
    case srInteger: return IntToStr(field.AsInteger());
    case srFloat:   return FloatToStr(field.AsFloat());
    default:        return field.AsString();
    }
}

// Builds a literal-mode row statement in adoquery1pom: the head lines, then one line per
// column from the value at the column's source position.  `line` is a scratch buffer
// reused for every value so that a row costs no allocation of its own beyond the lines.
void BuildLiteralStatement(TForm1& form, const TTableMapping& mapping, AnsiString& line) {
    TStringList& sql = form.adoquery1pom.SQL;
    sql.Clear();
    for (const AnsiString& head : mapping.HeadLines) sql.Add(head);
    for (const TColumnEntry& entry : mapping.Columns) {
        TField& field = form.Query1.Fields(entry.SourcePosition);
        line.clear();
        switch (entry.Rendering) {
        case lrPlainNumber:       AppendPlainNumber(line, NumberText(field, entry.Read)); break;
        case lrDecimalNumber:     AppendDecimalNumber(line, NumberText(field, entry.Read)); break;
        case lrQuotedText:        AppendQuotedText(line, field.AsString()); break;
        case lrClosingQuotedText: AppendClosingQuotedText(line, field.AsString()); break;
        case lrFlagDigit:         AppendFlagDigit(line, PicoFlag(field.AsString())); break;
        }
        sql.Add(line);
    }
}

// Answers the parameter of a column entry.  The placeholders stand in the order of the
// column entries, so the k-th parameter is normally the one; the lookup by name is the
// rule and decides whenever the position does not hold that name.
TParameter& ParameterOf(TParameters& params, int k, const AnsiString& name) {
    if (k < params.Count()) {
        TParameter& p = params[k];
        if (p.Name == name) return p;
    }
    return params.ParamByName(name);
}

// Builds a parameter-mode row statement in adoquery1pom: the statement text (which
// rebuilds the parameter list), then for each column its type and its value.  Source
// columns are looked up by name the first time a parameter-mode row needs them and kept
// in `byName` for the rest of the table: the source result does not change while the
// table is copied, and a missing column still fails at the first such row.
void BuildParameterStatement(TForm1& form, const TTableMapping& mapping, std::vector<TField*>& byName) {
    TADOQuery& query = form.adoquery1pom;
    if (mapping.ParameterWholeText) {
        query.SQL.SetText(mapping.ParameterLines.front());
    } else {
        query.SQL.Clear();
        for (const AnsiString& l : mapping.ParameterLines) query.SQL.Add(l);
    }
    TParameters& params = query.Parameters();
    const int count = static_cast<int>(mapping.Columns.size());
    for (int k = 0; k < count; ++k) {
        const TColumnEntry& entry = mapping.Columns[k];
        if (entry.Read == srPicoFlag) {
            const int flag = PicoFlag(form.Query1.Fields(entry.SourcePosition).AsString());
            TParameter& p = ParameterOf(params, k, entry.Parameter);
            p.DataType = entry.ParamType;
            p.Value = Variant::fromInt(flag);
            continue;
        }
        TParameter& p = ParameterOf(params, k, entry.Parameter);
        p.DataType = entry.ParamType;
        TField* field = byName[k];
        if (!field) field = byName[k] = &form.Query1.FieldByName(entry.Column);
        switch (entry.Read) {
        case srInteger:  p.Value = Variant::fromInt(field->AsInteger()); break;
        case srString:   p.Value = Variant::fromString(field->AsString()); break;
        case srFloat:    p.Value = Variant::fromFloat(field->AsFloat()); break;
        case srVariant:  p.Value = field->AsVariant(); break;
        case srDateTime: p.Value = Variant::fromDateTime(field->AsDateTime()); break;
        case srPicoFlag: break;
        }
    }
}

// Writes the failure entry of a refused row: the error line, then the statement text as
// one addition (its own final line break leaves an empty line after it).  A literal-mode
// statement of a table with a masked line shows '***', there instead of the value, and
// in either mode a truncation message that quotes that column's value has it hidden.
void LogFailure(TForm1& form, const TTableMapping& mapping, const Exception& error, bool parameterMode) {
    AnsiString message = error.Message();
    const int maskedColumn = mapping.MaskedLogLine - static_cast<int>(mapping.HeadLines.size());
    if (maskedColumn >= 0 && maskedColumn < static_cast<int>(mapping.Columns.size()))
        MaskTruncatedValue(message, mapping.Columns[maskedColumn].Column);
    form.ErrorLogAppend(AnsiString(error.ClassName()) + " chyba : " + message + ":=");
    const TStringList& sql = form.adoquery1pom.SQL;
    if (parameterMode || mapping.MaskedLogLine < 0 || mapping.MaskedLogLine >= sql.Count()) {
        form.ErrorLogAppend(sql.Text());
        return;
    }
    AnsiString text;
    for (int i = 0; i < sql.Count(); ++i) {
        text += (i == mapping.MaskedLogLine) ? AnsiString("'***',") : sql[i];
        text += "\r\n";
    }
    form.ErrorLogAppend(text);
}

}  // namespace

// Copies one table by its mapping.  A row the server refuses is logged and skipped; any
// other failure escapes and ends the import run, leaving the transaction open and the
// identity insert on (closing the connection later rolls them back).
void TForm1::importtabulky(const TTableMapping& mapping) {
    ImportSummary.push_back(TTableSummary{mapping.Table});
    const size_t slot = ImportSummary.size() - 1;
    TSummaryClock clock{ImportSummary, slot};

    StatusText(mapping.StatusText);
    Query1.SQL.Clear();
    Query1.SQL.Add(mapping.SourceQuery);
    Query1.Open();
    Query1.First();
    ADOConnection1.Execute(mapping.IdentityOn);
    ADOConnection1.BeginTrans();
    ProgressMax(Query1.RecordCount());
    // The number of passes is fixed here; the loop never tests for the end of the result.
    const int rows = Query1.RecordCount();
    ImportSummary[slot].Read = rows;

    std::vector<TField*> byName(mapping.Columns.size(), nullptr);
    AnsiString line;
    line.reserve(256);
    for (int i = 0; i < rows; ++i) {
        // The operator may switch the mode between two rows.
        const bool parameterMode = ParameterMode();
        if (parameterMode)
            BuildParameterStatement(*this, mapping, byName);
        else
            BuildLiteralStatement(*this, mapping, line);
        RowCounter(i);
        try {
            adoquery1pom.ExecSQL();
            if (FirstRowInserted == std::chrono::steady_clock::time_point{})
                FirstRowInserted = std::chrono::steady_clock::now();
            ++ImportSummary[slot].Inserted;
        } catch (const Exception& error) {
            ++ImportSummary[slot].Rejected;
            LogFailure(*this, mapping, error, parameterMode);
            // A lost connection is no refusal of this row: every later row would only
            // log the same loss.  The run ends here through the default error report;
            // the server has rolled the table's transaction back.
            if (!ADOConnection1.Connected()) throw;
        }
        Query1.Next();
        ProgressPosition(i);
        ProcessMessages();
        // A window that is closing stops the run after the row it has finished.
        if (Terminating()) throw ECommandAbort{};
    }
    ADOConnection1.CommitTrans();
    ADOConnection1.Execute(mapping.IdentityOff);
    ProgressPosition(0);
}
