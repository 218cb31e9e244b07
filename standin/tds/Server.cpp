#include "Server.h"

#include "Log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <system_error>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace standin::tds {

namespace {

int stopPipe[2] = {-1, -1};
constexpr size_t kMaxConnections = 500;

}  // namespace

/* The stop pipe is shared by the process, so a signal handler can reach it. */
Server::Server(Engine& engine, ServerConfig config) : engine_(engine), config_(std::move(config)) {
    if (stopPipe[0] < 0 && pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot create a pipe");
    // A stop asked of an earlier server in this process must not stop this one; a stop
    // asked from here on (even before Run) must.
    char drain[16];
    while (read(stopPipe[0], drain, sizeof drain) > 0) {}
}

/* Closes the listener if Run never did. */
Server::~Server() {
    if (listener_ >= 0) close(listener_);
}

/* Binds the loopback address only: the stand-in is never reachable from outside. */
int Server::Listen(int port) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error(std::string("socket: ") + strerror(errno));
    int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + strerror(errno));
    if (listen(listener_, 128) != 0) throw std::runtime_error(std::string("listen: ") + strerror(errno));
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

/* One byte into the stop pipe; write() is safe in a signal handler. */
void Server::Stop() {
    char byte = 1;
    if (stopPipe[1] >= 0 && write(stopPipe[1], &byte, 1) < 0) { /* already asked */ }
}

/* Accepts connections until asked to stop; each gets a thread of its own.  At the end the
** sockets of the remaining connections are shut down, which ends their reads, and we wait
** until every thread has closed its session. */
void Server::Run() {
    uint16_t nextSpid = 51;
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) break;
        if (!(fds[0].revents & POLLIN)) continue;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) usleep(50000);   // out of descriptors: let some close
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard<std::mutex> lock(mutex_);
        if (open_.size() >= kMaxConnections) {
            Log("too many connections; refusing one");
            close(fd);
            continue;
        }
        uint16_t spid = nextSpid;
        while (open_.count(spid)) spid = uint16_t(spid + 1 < 32000 ? spid + 1 : 51);
        nextSpid = uint16_t(spid + 1 < 32000 ? spid + 1 : 51);
        open_[spid] = fd;
        try {
            std::thread(&Server::Serve, this, fd, spid).detach();
        } catch (const std::system_error& e) {
            Log(std::string("cannot start a thread for a connection: ") + e.what());
            open_.erase(spid);
            close(fd);
        }
    }
    close(listener_);
    listener_ = -1;
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto& [spid, fd] : open_) shutdown(fd, SHUT_RDWR);
    idle_.wait(lock, [&] { return open_.empty(); });
}

/* The thread of one connection: serves it, then forgets and closes its socket. */
void Server::Serve(int fd, uint16_t spid) {
    {
        Connection connection(fd, engine_, config_, spid);
        connection.Run();
    }   // the session closes here: an open transaction rolls back
    std::lock_guard<std::mutex> lock(mutex_);
    open_.erase(spid);
    close(fd);
    idle_.notify_all();
}

}  // namespace standin::tds
