#include "Requests.h"

#include "Collation.h"
#include "TypeCodec.h"
#include "Unicode.h"

#include <cstring>
#include <strings.h>

namespace standin::tds {

/* Reads ALL_HEADERS: a total length that includes itself, then headers of (length, type,
** data).  Only the transaction descriptor matters to us. */
AllHeaders ParseAllHeaders(ByteReader& r) {
    AllHeaders headers;
    uint32_t total = r.U32();
    if (total < 4 || total - 4 > r.Left()) throw ProtocolError("ALL_HEADERS length outside the message");
    ByteReader block(r.Take(total - 4), total - 4);
    while (!block.AtEnd()) {
        uint32_t length = block.U32();
        if (length < 6 || length - 4 > block.Left()) throw ProtocolError("a header's length is outside ALL_HEADERS");
        ByteReader header(block.Take(length - 4), length - 4);
        uint16_t type = header.U16();
        if (type == 2) {   // transaction descriptor
            headers.transactionDescriptor = header.U64();
            headers.outstandingRequests = header.U32();
        }
    }
    return headers;
}

/* A SQL batch: ALL_HEADERS, then the statement text in UTF-16. */
std::string ParseSqlBatch(const std::string& payload, AllHeaders* headers) {
    ByteReader r(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    AllHeaders h = ParseAllHeaders(r);
    if (headers) *headers = h;
    return Utf16ToUtf8(r.Here(), r.Left());
}

namespace {

/* A B_VARCHAR: a character count in one byte, then UTF-16. */
std::string BVarChar(ByteReader& r) {
    size_t chars = r.U8();
    return Utf16ToUtf8(r.Take(2 * chars), 2 * chars);
}

}  // namespace

/* A transaction-manager request: ALL_HEADERS, the request type, then its fields. */
TmRequest ParseTmRequest(const std::string& payload) {
    ByteReader r(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    ParseAllHeaders(r);
    TmRequest tm;
    tm.type = r.U16();
    switch (tm.type) {
    case kTmBegin:
        tm.isolationLevel = r.U8();
        tm.name = BVarChar(r);
        break;
    case kTmCommit:
    case kTmRollback:
        tm.name = BVarChar(r);
        if (!r.AtEnd() && (r.U8() & 0x01)) {
            tm.beginAfter = true;
            tm.isolationLevel = r.U8();
            tm.name = BVarChar(r);
        }
        break;
    case kTmSave:
        tm.name = BVarChar(r);
        break;
    default:
        break;   // the rest (DTC) is refused without looking at its data
    }
    return tm;
}

/* Parses the calls of an RPC request: name or procedure id, option flags, parameters; calls
** are separated by a batch flag byte (0xFF, or 0xFE for "no exec"). */
std::vector<RpcCall> ParseRpcRequest(const std::string& payload, const CodePage& serverCodePage) {
    ByteReader r(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    ParseAllHeaders(r);
    std::vector<RpcCall> calls;
    while (!r.AtEnd()) {
        if (calls.size() >= 1000) throw ProtocolError("too many calls in one RPC request");
        RpcCall call;
        uint16_t nameLength = r.U16();
        if (nameLength == 0xFFFF) {
            call.procId = r.U16();
        } else {
            call.procName = Utf16ToUtf8(r.Take(2 * size_t(nameLength)), 2 * size_t(nameLength));
        }
        call.options = r.U16();
        while (!r.AtEnd() && r.Peek() != 0xFF && r.Peek() != 0xFE) {
            if (call.params.size() >= 2200) throw ProtocolError("too many parameters");
            RpcParam param;
            param.name = BVarChar(r);
            uint8_t status = r.U8();
            param.output = (status & 0x01) != 0;
            int ordinal = static_cast<int>(call.params.size()) + 1;
            WireType wire = ReadTypeInfo(r, ordinal, param.name);
            param.value = ReadValue(r, wire, serverCodePage);
            call.params.push_back(std::move(param));
        }
        calls.push_back(std::move(call));
        if (!r.AtEnd()) r.U8();   // the separator
    }
    if (calls.empty()) throw ProtocolError("RPC request without a call");
    return calls;
}

/* Splits a declaration list at the commas outside parentheses; each item is a name and a
** type, with a trailing OUTPUT or OUT dropped. */
std::vector<std::pair<std::string, std::string>> ParseParameterDeclarations(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    auto trim = [](std::string s) {
        size_t a = s.find_first_not_of(" \t\r\n");
        if (a == std::string::npos) return std::string();
        size_t b = s.find_last_not_of(" \t\r\n");
        return s.substr(a, b - a + 1);
    };
    auto addItem = [&](const std::string& raw) {
        std::string item = trim(raw);
        if (item.empty()) return;
        size_t space = item.find_first_of(" \t\r\n");
        std::string name = item.substr(0, space);
        std::string type = space == std::string::npos ? std::string() : trim(item.substr(space));
        for (const char* suffix : {"OUTPUT", "OUT"}) {
            size_t n = strlen(suffix);
            if (type.size() > n && strncasecmp(type.c_str() + type.size() - n, suffix, n) == 0 &&
                (type[type.size() - n - 1] == ' ' || type[type.size() - n - 1] == '\t' || type[type.size() - n - 1] == ')')) {
                type = trim(type.substr(0, type.size() - n));
                break;
            }
        }
        out.emplace_back(name, type);
    };
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        else if (text[i] == ')') --depth;
        else if (text[i] == ',' && depth == 0) {
            addItem(text.substr(start, i - start));
            start = i + 1;
        }
    }
    addItem(text.substr(start));
    return out;
}

}  // namespace standin::tds
