// One client connection: login, then requests answered until the client leaves.
#pragma once
#include "Collation.h"
#include "Packet.h"
#include "Socket.h"
#include "standin/engine/Engine.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standin::tds {

struct ServerConfig {
    std::string user;
    std::string password;
    Collation collation;
    std::shared_ptr<const CodePage> codePage;
    std::string serverName;
};

struct RpcCall;

class Connection {
public:
    Connection(int fd, Engine& engine, const ServerConfig& config, uint16_t spid);
    ~Connection();
    // Serves the connection to its end; an open transaction is rolled back when it ends.
    void Run();

private:
    bool Login();
    void Refuse(const std::vector<Message>& messages);
    void HandleBatch(const std::string& payload);
    void HandleRpc(const std::string& payload);
    void HandleTransactionManager(const std::string& payload);
    void HandleCall(const RpcCall& call, bool more);
    void ResetSession();

    // Reply writing.  Events go out as tokens; a reply stops early on attention.
    bool WriteEvents(const std::vector<Event>& events, bool inProc, bool& sawError);
    bool WriteResultSet(const ResultSet& rs);
    void WriteError(int number, uint8_t state, uint8_t severity, const std::string& text);
    void Flush();
    void SendDoneOnly(uint16_t status);
    std::vector<Event> Guarded(const char* what, const std::function<std::vector<Event>()>& call);

    int fd_;
    Engine& engine_;
    const ServerConfig& config_;
    uint16_t spid_;
    SocketReader reader_;
    SocketSink sink_;
    PacketWriter writer_;
    std::string out_;           // tokens not yet handed to the packet writer
    std::string scratch_;
    LoginInfo login_;
    std::unique_ptr<Session> session_;
    bool attention_ = false;    // the reply under way was stopped by the client
    size_t checkedAt_ = 0;
    struct Prepared {
        std::string statement;
        std::string declarations;
    };
    std::map<int32_t, Prepared> prepared_;
    int32_t nextHandle_ = 1;
};

}  // namespace standin::tds
