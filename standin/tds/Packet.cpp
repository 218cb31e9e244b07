#include "Packet.h"

#include "Bytes.h"

namespace standin::tds {

/* Checks a packet header: a known type, a length that covers at least the header.  The
** length field is 16 bits, so no packet is larger than 64 KiB. */
size_t MessageAssembler::PacketLength(const uint8_t* p) {
    size_t length = size_t(p[2]) << 8 | p[3];
    if (length < kHeaderSize) throw ProtocolError("packet length shorter than its header");
    switch (p[0]) {
    case kSqlBatch: case kRpc: case kAttention: case kBulkLoad: case kTransactionManager:
    case kLogin7: case kSspi: case kPrelogin: case 2 /* pre-TDS7 login */:
        break;
    default:
        throw ProtocolError("unknown packet type " + std::to_string(p[0]));
    }
    return length;
}

/* Appends one packet to the message under way.  An attention packet drops whatever was
** being sent and stands alone; a packet of another type inside a message is an error. */
bool MessageAssembler::Add(const uint8_t* packet, size_t length, ClientMessage& done) {
    uint8_t type = packet[0], status = packet[1];
    if (type == kAttention) {
        inMessage_ = false;
        current_.payload.clear();
        done.type = kAttention;
        done.status = status;
        done.payload.clear();
        return true;
    }
    if (!inMessage_) {
        inMessage_ = true;
        current_.type = type;
        current_.status = status;
        current_.payload.clear();
    } else if (type != current_.type) {
        throw ProtocolError("packet type changes inside a message");
    }
    size_t body = length - kHeaderSize;
    if (current_.payload.size() + body > kMaxMessage) throw ProtocolError("message larger than 64 MiB");
    current_.payload.append(reinterpret_cast<const char*>(packet + kHeaderSize), body);
    if (!(status & kEndOfMessage)) return false;
    inMessage_ = false;
    if (status & kIgnore) {   // the client withdrew this message
        current_.payload.clear();
        return false;
    }
    done.type = current_.type;
    done.status = current_.status;
    done.payload.swap(current_.payload);
    current_.payload.clear();
    // A huge message leaves a huge buffer behind; give it back.
    if (current_.payload.capacity() > (1u << 20)) current_.payload.shrink_to_fit();
    return true;
}

/* Starts a reply: an empty buffer with room for the first header. */
void PacketWriter::Begin(uint8_t type) {
    type_ = type;
    buffer_.clear();
    flushed_ = 0;
    failed_ = false;
    packetStart_ = 0;
    buffer_.append(kHeaderSize, '\0');
}

/* Appends reply bytes, closing a packet whenever it reaches the negotiated size. */
void PacketWriter::Put(const char* data, size_t n) {
    while (n > 0) {
        // A full packet stays open until more bytes come: it may turn out to be the last.
        if (buffer_.size() - packetStart_ == packetSize_) ClosePacket(false);
        size_t room = packetSize_ - (buffer_.size() - packetStart_);
        size_t take = n < room ? n : room;
        buffer_.append(data, take);
        data += take;
        n -= take;
    }
}

/* Fills in the header of the packet that starts at packetStart_ and opens the next one. */
void PacketWriter::ClosePacket(bool last) {
    size_t length = buffer_.size() - packetStart_;
    char* h = &buffer_[packetStart_];
    h[0] = char(type_);
    h[1] = char(last ? kEndOfMessage : 0);
    h[2] = char(length >> 8);
    h[3] = char(length);
    h[4] = char(spid_ >> 8);
    h[5] = char(spid_);
    h[6] = char(packetId_++);
    h[7] = 0;
    if (last) return;
    if (buffer_.size() >= 64 * 1024) {
        Flush();
        buffer_.clear();
    }
    packetStart_ = buffer_.size();
    buffer_.append(kHeaderSize, '\0');
}

/* Sends the closed packets; after a failed write only counts, so callers can finish. */
void PacketWriter::Flush() {
    if (!failed_ && !buffer_.empty() && !sink_.Write(buffer_.data(), buffer_.size())) failed_ = true;
    flushed_ += buffer_.size();
}

/* Closes the last packet with end-of-message and sends everything left. */
bool PacketWriter::End() {
    ClosePacket(true);
    Flush();
    buffer_.clear();
    if (buffer_.capacity() > (1u << 20)) buffer_.shrink_to_fit();
    return !failed_;
}

}  // namespace standin::tds
