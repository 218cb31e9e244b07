#include "RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

RawClient::RawClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) close(fd_);
}

bool RawClient::Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::string RawClient::Packet(uint8_t type, uint8_t status, const std::string& payload) {
    size_t length = payload.size() + 8;
    std::string p = {char(type), char(status), char(length >> 8), char(length), 0, 0, 1, 0};
    return p + payload;
}

std::string RawClient::Prelogin(uint8_t encryption) {
    // VERSION (6 bytes) and ENCRYPTION (1 byte), then the terminator.
    std::string p = {0, 0, 11, 0, 6, 1, 0, 17, 0, 1, char(0xFF)};
    p += std::string("\x0b\x00\x00\x00\x00\x00", 6);
    p += char(encryption);
    return Packet(18, 1, p);
}

namespace {
std::string Wide(const std::string& ascii) {
    std::string w;
    for (char c : ascii) { w += c; w += '\0'; }
    return w;
}
void Put16(std::string& s, size_t at, size_t v) { s[at] = char(v); s[at + 1] = char(v >> 8); }
}  // namespace

std::string RawClient::Login7(const std::string& user, const std::string& password, const std::string& database,
                              uint32_t packetSize) {
    std::string fixed(94, '\0');
    const uint32_t version = 0x74000004;
    for (int i = 0; i < 4; ++i) { fixed[4 + i] = char(version >> (8 * i)); fixed[8 + i] = char(packetSize >> (8 * i)); }
    std::string data;
    auto field = [&](size_t at, const std::string& wide) {
        Put16(fixed, at, 94 + data.size());
        Put16(fixed, at + 2, wide.size() / 2);
        data += wide;
    };
    std::string scrambled = Wide(password);
    for (char& c : scrambled) {
        uint8_t b = uint8_t(c);
        c = char(uint8_t((b << 4 | b >> 4) ^ 0xA5));
    }
    field(36, Wide("host"));
    field(40, Wide(user));
    field(44, scrambled);
    field(48, Wide("raw"));
    field(52, Wide("127.0.0.1"));
    field(60, Wide("raw"));
    field(64, "");
    field(68, Wide(database));
    std::string all = fixed + data;
    for (int i = 0; i < 4; ++i) all[i] = char(all.size() >> (8 * i));
    return Packet(16, 1, all);
}

bool RawClient::ReadReply(std::string& payload, int timeoutMs, size_t* largestPacket) {
    payload.clear();
    if (largestPacket) *largestPacket = 0;
    for (;;) {
        unsigned char header[8];
        size_t got = 0;
        while (got < 8) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            ssize_t n = recv(fd_, header + got, 8 - got, 0);
            if (n <= 0) return false;
            got += size_t(n);
        }
        size_t length = size_t(header[2]) << 8 | header[3];
        if (largestPacket && length > *largestPacket) *largestPacket = length;
        std::string body(length - 8, '\0');
        got = 0;
        while (got < body.size()) {
            ssize_t n = recv(fd_, body.data() + got, body.size() - got, 0);
            if (n <= 0) return false;
            got += size_t(n);
        }
        payload += body;
        if (header[1] & 1) return true;
    }
}

bool RawClient::Closed(int timeoutMs) {
    char buf[4096];
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return true;
    }
}

bool RawClient::LoginAs(const std::string& user, const std::string& password) {
    std::string reply;
    if (!Send(Prelogin(2)) || !ReadReply(reply)) return false;
    if (!Send(Login7(user, password)) || !ReadReply(reply)) return false;
    return reply.find('\xAD') != std::string::npos;   // a LOGINACK token
}

std::string RawClient::Rpc(const std::string& procName, uint16_t procId, const std::vector<RpcArg>& args) {
    static const char kHeaders[22] = {22, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    std::string p(kHeaders, 22);
    auto u16 = [&](size_t v) { p += char(v); p += char(v >> 8); };
    if (procName.empty()) { u16(0xFFFF); u16(procId); }
    else { u16(procName.size()); p += Wide(procName); }
    u16(0);   // option flags
    for (const RpcArg& a : args) {
        p += char(a.name.size());
        p += Wide(a.name);
        p += '\0';   // status: input
        if (a.isInt) {
            p += "\x26\x04\x04";
            for (int i = 0; i < 4; ++i) p += char(uint32_t(a.number) >> (8 * i));
        } else {
            p += "\xe7";
            u16(8000);
            p += std::string("\x05\x04\xd0\x00\x00", 5);
            u16(2 * a.text.size());
            p += Wide(a.text);
        }
    }
    return Packet(3, 1, p);
}

int RawClient::FirstError(const std::string& reply, std::string* text) {
    if (reply.size() < 12 || uint8_t(reply[0]) != 0xAA) return 0;
    int number = int(uint8_t(reply[3]) | uint8_t(reply[4]) << 8 | uint8_t(reply[5]) << 16 | uint8_t(reply[6]) << 24);
    if (text) {
        size_t chars = size_t(uint8_t(reply[9]) | uint8_t(reply[10]) << 8);
        text->clear();
        for (size_t i = 0; i < chars && 11 + 2 * i < reply.size(); ++i) *text += reply[11 + 2 * i];
    }
    return number;
}

std::string RawClient::Batch(const std::string& sql) {
    static const char kHeaders[22] = {22, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    return Packet(1, 1, std::string(kHeaders, 22) + Wide(sql));
}
