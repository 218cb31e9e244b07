// The listener: accepts connections on 127.0.0.1 and serves each on its own thread.
#pragma once
#include "Connection.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace standin::tds {

class Server {
public:
    Server(Engine& engine, ServerConfig config);
    ~Server();
    // Binds 127.0.0.1:port (0 picks a free port); answers the port.  Throws on failure.
    int Listen(int port);
    // Accepts until Stop; then ends every connection (their transactions roll back).
    void Run();
    // Asks Run to finish.  Safe inside a signal handler.
    static void Stop();

private:
    void Serve(int fd, uint16_t spid);
    Engine& engine_;
    ServerConfig config_;
    int listener_ = -1;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::map<uint16_t, int> open_;   // connection number -> socket, while its thread runs
};

}  // namespace standin::tds
