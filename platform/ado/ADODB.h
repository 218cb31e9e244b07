// The target connection: TADOConnection, TADOCommand and TADOQuery over ODBC
// (unixODBC with the FreeTDS driver, or another ODBC driver the data-link file names).
// Statement texts and text values go to the driver as UTF-16, converted from the ANSI
// code page; errors become EOleException with the server's own message.
#pragma once
#include <memory>
#include <vector>
#include "../rtl/Classes.h"
#include "../rtl/Variants.h"

enum TFieldType { ftUnknown, ftInteger, ftString, ftFloat, ftDateTime };

// Errors reported by the driver or the server.  Message() is the server's text without
// the driver's "[vendor][component]" prefixes; NativeError is SQL Server's error number.
class EOleException : public Exception {
public:
    EOleException(AnsiString message, int nativeError = 0, AnsiString sqlState = "")
        : Exception(std::move(message)), NativeError(nativeError), SqlState(std::move(sqlState)) {}
    const char* ClassName() const noexcept override { return "EOleException"; }
    int NativeError;
    AnsiString SqlState;
};

class TADOConnection {
public:
    TADOConnection();
    ~TADOConnection();   // closes, rolling back an open transaction
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    // "FILE NAME=<path of a .udl>" or an OLE DB init string.  Setting it while
    // connected raises EDatabaseError.  While connected it reads back as the init
    // string the data-link file holds, without the password.
    AnsiString ConnectionString() const;
    void SetConnectionString(const AnsiString& value);
    bool LoginPrompt = false;

    void Open();                        // reads the data-link file now
    void Close();                       // rolls back an open transaction first
    bool Connected() const;
    void Execute(const AnsiString& commandText);   // any result is discarded
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    struct Impl;
    Impl* impl() const { return FImpl.get(); }

private:
    std::unique_ptr<Impl> FImpl;
};

class TADOCommand {
public:
    explicit TADOCommand(TADOConnection* connection = nullptr) : Connection(connection) {}
    TADOConnection* Connection;
    AnsiString CommandText;
    void Execute();
};

class TParameter {
public:
    AnsiString Name;
    TFieldType DataType = ftUnknown;
    Variant Value;
};

class TParameters {
public:
    TParameter& ParamByName(const AnsiString& name);   // EDatabaseError "Parameter 'x' not found"
    int Count() const { return static_cast<int>(FItems.size()); }
    TParameter& operator[](int index) { return FItems.at(index); }
    void Rebuild(const std::vector<AnsiString>& names);

private:
    std::vector<TParameter> FItems;
};

class TADOQuery;

// One column of a TADOQuery's current row.  AsString gives the regional text form:
// numbers with the decimal separator, dates as DateTimeToStr, NULL as "".
class TADOField {
public:
    const AnsiString& FieldName() const;
    bool IsNull() const;
    AnsiString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    Variant AsVariant() const;

private:
    friend class TADOQuery;
    TADOField(const TADOQuery* query, int index) : FQuery(query), FIndex(index) {}
    const TADOQuery* FQuery;
    int FIndex;
};

class TADOQuery {
public:
    explicit TADOQuery(TADOConnection* connection = nullptr);
    ~TADOQuery();

    TADOConnection* Connection;
    TStringList SQL;          // changing it closes the open result and rebuilds Parameters
    TParameters& Parameters();

    void Open();              // runs the statement and fetches the whole result
    void ExecSQL();           // runs the statement; no result expected
    void Close();
    bool Active() const;
    void First();
    void Next();
    bool Eof() const;
    int RecordCount() const;
    int FieldCount() const;
    TADOField& FieldByName(const AnsiString& name);
    TADOField& Fields(int index);

    struct Impl;

private:
    friend class TADOField;
    std::unique_ptr<Impl> FImpl;
};
