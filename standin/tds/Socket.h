// Buffered reading of packets from a client socket, and writing to it.
#pragma once
#include "Packet.h"

#include <memory>
#include <sys/types.h>

namespace standin::tds {

// Reads whole client messages through one large buffer, so a stream of small requests
// costs one system call each, not one per header and body.
class SocketReader {
public:
    explicit SocketReader(int fd);
    // The next whole message; false when the peer has closed or the socket failed.
    // Throws ProtocolError on a malformed packet or an oversized message.
    bool ReadMessage(ClientMessage& message);
    // True when the client has sent an attention packet while we were answering; the
    // packet is consumed.  Never blocks for a request that is not an attention.
    bool AttentionPending();

private:
    bool Fill(size_t need);
    ssize_t ReceiveSoon(uint8_t* into, size_t room);
    int fd_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t start_ = 0, end_ = 0;
    MessageAssembler assembler_;
};

class SocketSink : public ByteSink {
public:
    explicit SocketSink(int fd) : fd_(fd) {}
    bool Write(const char* data, size_t n) override;

private:
    int fd_;
};

}  // namespace standin::tds
