#include "Socket.h"

#include "Bytes.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/socket.h>

namespace standin::tds {

namespace {
constexpr size_t kBufferSize = 128 * 1024;   // more than the largest packet (64 KiB)
}

SocketReader::SocketReader(int fd) : fd_(fd), buffer_(new uint8_t[kBufferSize]) {}

/* Receives what the client sends next.  A client that sends one statement per row sends
** the next one within microseconds of the reply: polling for a short while before
** blocking spares the wake-up of an idle core on every round trip, which on an idle
** machine costs more than the statement itself. */
ssize_t SocketReader::ReceiveSoon(uint8_t* into, size_t room) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
    for (;;) {
        ssize_t n = recv(fd_, into, room, MSG_DONTWAIT);
        if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return n;
        if (std::chrono::steady_clock::now() >= until) break;
    }
    return recv(fd_, into, room, 0);
}

/* Makes at least `need` unread bytes available, moving the unread rest to the front when
** the buffer's tail is too short. */
bool SocketReader::Fill(size_t need) {
    while (end_ - start_ < need) {
        if (kBufferSize - start_ < need) {
            memmove(buffer_.get(), buffer_.get() + start_, end_ - start_);
            end_ -= start_;
            start_ = 0;
        }
        ssize_t n = ReceiveSoon(buffer_.get() + end_, kBufferSize - end_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        end_ += size_t(n);
    }
    return true;
}

/* Reads packets until one completes a message; headers are checked before bodies
** are waited for, so a bad length ends the connection at once. */
bool SocketReader::ReadMessage(ClientMessage& message) {
    for (;;) {
        if (!Fill(kHeaderSize)) return false;
        size_t length = MessageAssembler::PacketLength(buffer_.get() + start_);
        if (!Fill(length)) return false;
        const uint8_t* packet = buffer_.get() + start_;
        start_ += length;
        if (assembler_.Add(packet, length, message)) return true;
    }
}

/* Looks at what the client has sent since the request: an attention packet first in line
** means the client wants the running reply stopped. */
bool SocketReader::AttentionPending() {
    if (end_ == start_) {
        start_ = end_ = 0;
        ssize_t n;
        do n = recv(fd_, buffer_.get(), kBufferSize, MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;   // nothing yet, or a broken socket
        if (n == 0) return true;   // the client has gone: stop sending as well
        end_ = size_t(n);
    }
    if (buffer_[start_] != kAttention) return false;
    if (!Fill(kHeaderSize)) return true;
    size_t length = MessageAssembler::PacketLength(buffer_.get() + start_);
    if (!Fill(length)) return true;
    start_ += length;
    return true;
}

/* Writes all bytes, retrying short writes; no SIGPIPE when the peer is gone. */
bool SocketSink::Write(const char* data, size_t n) {
    while (n > 0) {
        ssize_t sent = send(fd_, data, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        n -= size_t(sent);
    }
    return true;
}

}  // namespace standin::tds
