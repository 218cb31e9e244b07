#include "Login.h"

#include "Bytes.h"
#include "Unicode.h"

namespace standin::tds {

namespace {
enum PreloginOption : uint8_t { kVersion = 0, kEncryption = 1, kInstance = 2, kThreadId = 3, kMars = 4, kTerminator = 0xFF };
}

/* Walks the option table (token, offset, length; offsets from the start of the payload)
** and keeps the two options that change our answer. */
PreloginRequest ParsePrelogin(const std::string& payload) {
    PreloginRequest request;
    const auto* data = reinterpret_cast<const uint8_t*>(payload.data());
    ByteReader table(data, payload.size());
    for (int count = 0;; ++count) {
        if (count > 64) throw ProtocolError("PRELOGIN has too many options");
        uint8_t token = table.U8();
        if (token == kTerminator) break;
        uint16_t offset = table.U16BE(), length = table.U16BE();
        if (size_t(offset) + length > payload.size()) throw ProtocolError("PRELOGIN option outside the message");
        if (token == kEncryption && length >= 1) request.encryption = data[offset];
        if (token == kMars && length >= 1) request.mars = data[offset] != 0;
    }
    return request;
}

/* VERSION, ENCRYPTION, INSTOPT, THREADID, MARS, then the terminator, as SQL Server
** answers; the data follows the table in the same order. */
std::string BuildPreloginReply() {
    std::string out;
    ByteWriter w(out);
    const uint8_t tokens[] = {kVersion, kEncryption, kInstance, kThreadId, kMars};
    const uint16_t lengths[] = {6, 1, 1, 0, 1};
    uint16_t offset = 5 * 5 + 1;
    for (int i = 0; i < 5; ++i) {
        w.U8(tokens[i]);
        w.U16BE(offset);
        w.U16BE(lengths[i]);
        offset = uint16_t(offset + lengths[i]);
    }
    w.U8(kTerminator);
    w.U8(13); w.U8(0); w.U16BE(6300); w.U16(0);   // 13.0.6300, sub-build 0
    w.U8(kEncryptNotSupported);
    w.U8(0);                                      // instance: the default one
    w.U8(0);                                      // no MARS
    return out;
}

namespace {

/* Reads the UTF-16 field that an offset/length pair at `at` in the fixed part points to;
** lengths count characters. */
std::string Field(const std::string& payload, size_t at, bool scrambled = false) {
    const auto* data = reinterpret_cast<const uint8_t*>(payload.data());
    size_t offset = size_t(data[at]) | size_t(data[at + 1]) << 8;
    size_t chars = size_t(data[at + 2]) | size_t(data[at + 3]) << 8;
    if (chars == 0) return {};
    if (offset + 2 * chars > payload.size()) throw ProtocolError("LOGIN7 field outside the message");
    if (!scrambled) return Utf16ToUtf8(data + offset, 2 * chars);
    // The password: each byte had its nibbles swapped and was XORed with 0xA5.
    std::string plain(reinterpret_cast<const char*>(data + offset), 2 * chars);
    for (char& ch : plain) {
        uint8_t b = static_cast<uint8_t>(ch) ^ 0xA5;
        ch = static_cast<char>(uint8_t(b << 4 | b >> 4));
    }
    return Utf16ToUtf8(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
}

}  // namespace

/* Reads the fixed part of LOGIN7 and the fields its offset/length pairs point to. */
Login7 ParseLogin7(const std::string& payload) {
    constexpr size_t kFixed = 94;
    if (payload.size() < kFixed) throw ProtocolError("LOGIN7 shorter than its fixed part");
    ByteReader r(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    uint32_t length = r.U32();
    if (length > payload.size() || length < kFixed) throw ProtocolError("LOGIN7 length does not match the message");
    Login7 login;
    login.tdsVersion = r.U32();
    login.packetSize = r.U32();
    r.Skip(4 + 4 + 4);          // client program version, process id, connection id
    r.U8();                     // option flags 1
    uint8_t flags2 = r.U8();
    uint8_t typeFlags = r.U8();
    login.integratedSecurity = (flags2 & 0x80) != 0;
    login.readOnlyIntent = (typeFlags & 0x20) != 0;
    login.hostName = Field(payload, 36);
    login.userName = Field(payload, 40);
    login.password = Field(payload, 44, true);
    login.appName = Field(payload, 48);
    login.serverName = Field(payload, 52);
    login.libraryName = Field(payload, 60);
    login.language = Field(payload, 64);
    login.database = Field(payload, 68);
    return login;
}

}  // namespace standin::tds
