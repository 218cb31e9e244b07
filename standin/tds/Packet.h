// TDS packets: the 8-byte header, assembling packets into one client message with hard
// limits, and splitting an outgoing message into packets of the negotiated size.
#pragma once
#include <cstdint>
#include <string>

namespace standin::tds {

enum PacketType : uint8_t {
    kSqlBatch = 1, kRpc = 3, kReply = 4, kAttention = 6, kBulkLoad = 7,
    kTransactionManager = 14, kLogin7 = 16, kSspi = 17, kPrelogin = 18,
};
enum PacketStatus : uint8_t { kEndOfMessage = 0x01, kIgnore = 0x02, kResetConnection = 0x08, kResetConnectionKeepTran = 0x10 };

constexpr size_t kHeaderSize = 8;
constexpr size_t kMaxMessage = 64u << 20;   // no request may make us hold more than this

// One client message: the type and status of its first packet and the joined payloads.
struct ClientMessage {
    uint8_t type = 0;
    uint8_t status = 0;
    std::string payload;
};

// Joins packets into messages.  Feed it whole packets; it enforces that a message keeps
// one type, that it stays under kMaxMessage, and that an attention packet cancels a
// message still being sent.  Throws ProtocolError on a malformed packet.
class MessageAssembler {
public:
    // Validates the header at p (at least 8 bytes) and answers the packet's full length.
    static size_t PacketLength(const uint8_t* p);
    // Adds one whole packet; true when `done` now holds a complete message.
    bool Add(const uint8_t* packet, size_t length, ClientMessage& done);
    bool InMessage() const { return inMessage_; }

private:
    bool inMessage_ = false;
    ClientMessage current_;
};

// Where finished bytes go: a socket, or a buffer in tests and fuzzing.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes everything or answers false (the peer is gone).
    virtual bool Write(const char* data, size_t n) = 0;
};

// Builds one reply message and cuts it into packets of the negotiated size as it grows,
// sending full packets in large writes so a big result needs few system calls.
class PacketWriter {
public:
    explicit PacketWriter(ByteSink& sink) : sink_(sink) {}
    void SetPacketSize(size_t size) { packetSize_ = size; }
    size_t PacketSize() const { return packetSize_; }
    void SetSpid(uint16_t spid) { spid_ = spid; }

    void Begin(uint8_t type = kReply);
    void Put(const char* data, size_t n);
    void Put(const std::string& s) { Put(s.data(), s.size()); }
    // Ends the message: the last packet carries the end-of-message status.  False when the
    // peer has gone.
    bool End();
    bool Failed() const { return failed_; }
    // Bytes handed to the sink so far in this message (for checking attention now and then).
    size_t Flushed() const { return flushed_; }

private:
    void ClosePacket(bool last);
    void Flush();
    ByteSink& sink_;
    std::string buffer_;
    size_t packetStart_ = 0;
    size_t packetSize_ = 4096;
    size_t flushed_ = 0;
    uint16_t spid_ = 0;
    uint8_t type_ = kReply;
    uint8_t packetId_ = 1;
    bool failed_ = false;
};

}  // namespace standin::tds
