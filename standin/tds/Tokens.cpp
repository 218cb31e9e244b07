#include "Tokens.h"

#include "Unicode.h"

namespace standin::tds {

namespace {

/* A B_VARCHAR: a character count in one byte, then UTF-16 (cut at 255 characters). */
void BVarChar(ByteWriter& w, const std::string& text) {
    std::string wide = Utf8ToUtf16(text);
    if (wide.size() > 510) wide.resize(510);
    w.U8(uint8_t(wide.size() / 2));
    w.Bytes(wide);
}

/* A US_VARCHAR: a character count in two bytes, then UTF-16. */
void UsVarChar(ByteWriter& w, const std::string& text, size_t maxChars) {
    std::string wide = Utf8ToUtf16(text);
    if (wide.size() > 2 * maxChars) wide.resize(2 * maxChars);
    w.U16(uint16_t(wide.size() / 2));
    w.Bytes(wide);
}

/* Starts a token whose body is preceded by a 16-bit length; answers where the length goes. */
size_t Open(ByteWriter& w, uint8_t token) {
    w.U8(token);
    size_t at = w.Size();
    w.U16(0);
    return at;
}

void Close(ByteWriter& w, size_t at) { w.PatchU16(at, uint16_t(w.Size() - at - 2)); }

}  // namespace

/* LOGINACK: interface T-SQL, our TDS version, "Microsoft SQL Server" and its version. */
void WriteLoginAck(ByteWriter& w, uint32_t tdsVersion) {
    size_t at = Open(w, kTokenLoginAck);
    w.U8(1);
    w.U8(uint8_t(tdsVersion >> 24)); w.U8(uint8_t(tdsVersion >> 16)); w.U8(uint8_t(tdsVersion >> 8)); w.U8(uint8_t(tdsVersion));
    BVarChar(w, std::string("Microsoft SQL Server") + '\0' + '\0');
    w.U8(kServerMajor); w.U8(kServerMinor); w.U8(uint8_t(kServerBuild >> 8)); w.U8(uint8_t(kServerBuild));
    Close(w, at);
}

/* ENVCHANGE with a new and an old B_VARCHAR value. */
void WriteEnvChangeText(ByteWriter& w, uint8_t type, const std::string& newValue, const std::string& oldValue) {
    size_t at = Open(w, kTokenEnvChange);
    w.U8(type);
    BVarChar(w, newValue);
    BVarChar(w, oldValue);
    Close(w, at);
}

/* ENVCHANGE 7: the five collation bytes that tell the client its varchar code page. */
void WriteEnvChangeCollation(ByteWriter& w, const std::array<uint8_t, 5>& collation) {
    size_t at = Open(w, kTokenEnvChange);
    w.U8(kEnvCollation);
    w.U8(5);
    w.Bytes(collation.data(), 5);
    w.U8(0);
    Close(w, at);
}

/* ENVCHANGE 8/9/10 with the 8-byte transaction descriptor the client echoes back. */
void WriteEnvChangeTransaction(ByteWriter& w, uint8_t type, uint64_t descriptor) {
    size_t at = Open(w, kTokenEnvChange);
    w.U8(type);
    if (type == kEnvBeginTransaction) {
        w.U8(8); w.U64(descriptor); w.U8(0);
    } else {
        w.U8(0); w.U8(8); w.U64(descriptor);
    }
    Close(w, at);
}

/* ENVCHANGE 18: the acknowledgement of a reset-connection request. */
void WriteEnvChangeReset(ByteWriter& w) {
    size_t at = Open(w, kTokenEnvChange);
    w.U8(kEnvResetConnection);
    w.U8(0);
    w.U8(0);
    Close(w, at);
}

/* ERROR or INFO: number, state, class, message, server, procedure, line. */
void WriteMessage(ByteWriter& w, const Message& m, const std::string& serverName) {
    size_t at = Open(w, m.severity > 10 ? kTokenError : kTokenInfo);
    w.U32(uint32_t(m.number));
    w.U8(m.state);
    w.U8(m.severity);
    UsVarChar(w, m.text, 4000);
    BVarChar(w, serverName);
    BVarChar(w, m.procName);
    w.U32(uint32_t(m.line));
    Close(w, at);
}

/* DONE, DONEPROC or DONEINPROC: status, current command, 64-bit row count. */
void WriteDone(ByteWriter& w, uint8_t token, uint16_t status, uint16_t command, uint64_t count) {
    w.U8(token);
    w.U16(status);
    w.U16(command);
    w.U64(count);
}

/* RETURNSTATUS: the return value of an RPC call. */
void WriteReturnStatus(ByteWriter& w, int32_t status) {
    w.U8(kTokenReturnStatus);
    w.U32(uint32_t(status));
}

/* RETURNVALUE of an int output parameter. */
void WriteReturnValueInt(ByteWriter& w, uint16_t ordinal, const std::string& name, int32_t value) {
    w.U8(kTokenReturnValue);
    w.U16(ordinal);
    BVarChar(w, name);
    w.U8(1);        // an output parameter
    w.U32(0);       // user type
    w.U16(0x0009);  // nullable
    w.U8(0x26);     // INTN
    w.U8(4);
    w.U8(4);
    w.U32(uint32_t(value));
}

}  // namespace standin::tds
