// Parsing the requests of a logged-in client: SQL batches, RPC calls with typed parameter
// values, and transaction-manager requests.  All work on a message's bytes, no socket.
#pragma once
#include "Bytes.h"
#include "standin/engine/Engine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace standin::tds {

class CodePage;

// The headers every request of TDS 7.2 and later starts with.
struct AllHeaders {
    uint64_t transactionDescriptor = 0;
    uint32_t outstandingRequests = 1;
};
AllHeaders ParseAllHeaders(ByteReader& r);

// A SQL batch: its text in UTF-8.
std::string ParseSqlBatch(const std::string& payload, AllHeaders* headers = nullptr);

enum TmRequestType : uint16_t {
    kTmGetDtcAddress = 0, kTmPropagate = 1, kTmBegin = 5, kTmPromote = 6, kTmCommit = 7, kTmRollback = 8, kTmSave = 9,
};
struct TmRequest {
    uint16_t type = 0;
    uint8_t isolationLevel = 0;
    std::string name;
    bool beginAfter = false;   // commit or rollback, then begin a new transaction at once
};
TmRequest ParseTmRequest(const std::string& payload);

// A parameter value whose data type we cannot read; the rest of the request cannot be
// parsed, so the request fails with SQL Server's error 8009 but the connection stays.
struct UnsupportedType : std::runtime_error {
    UnsupportedType(int ordinal, std::string name, uint8_t type)
        : std::runtime_error("unsupported parameter type"), ordinal(ordinal), name(std::move(name)), type(type) {}
    int ordinal;
    std::string name;
    uint8_t type;
};

struct RpcParam {
    std::string name;          // "@P1", or empty when passed by position
    bool output = false;
    Value value;
};

enum ProcId : uint16_t {
    kSpExecuteSql = 10, kSpPrepare = 11, kSpExecute = 12, kSpPrepExec = 13, kSpPrepExecRpc = 14, kSpUnprepare = 15,
};

struct RpcCall {
    uint16_t procId = 0;        // 0 when called by name
    std::string procName;       // UTF-8, when called by name
    uint16_t options = 0;
    std::vector<RpcParam> params;
};

// Parses every call of an RPC request.  varchar values are decoded from the code page of
// the collation they carry, or from `serverCodePage` when that one is unknown to us.
std::vector<RpcCall> ParseRpcRequest(const std::string& payload, const CodePage& serverCodePage);

// A declaration list of sp_executesql, "@P1 int,@P2 varchar(8000) OUTPUT", as pairs of
// name and type text.
std::vector<std::pair<std::string, std::string>> ParseParameterDeclarations(const std::string& text);

}  // namespace standin::tds
