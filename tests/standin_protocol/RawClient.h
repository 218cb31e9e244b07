// A bare TCP client that speaks TDS packets by hand, for input no driver would send.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class RawClient {
public:
    explicit RawClient(int port);
    ~RawClient();
    bool Send(const std::string& bytes);
    // One packet of the given type and status around payload.
    static std::string Packet(uint8_t type, uint8_t status, const std::string& payload);
    // A PRELOGIN with the given encryption byte, and a LOGIN7 for user and password.
    static std::string Prelogin(uint8_t encryption);
    static std::string Login7(const std::string& user, const std::string& password, const std::string& database = "",
                              uint32_t packetSize = 4096);
    // A SQL batch (ASCII text) with ALL_HEADERS.
    static std::string Batch(const std::string& sql);
    // An RPC request: a procedure by name (or by id when name is empty) with parameters
    // that are either NVARCHAR text or INT values, each optionally named.
    struct RpcArg {
        std::string name;
        bool isInt;
        std::string text;   // ASCII
        int32_t number;
    };
    static std::string Rpc(const std::string& procName, uint16_t procId, const std::vector<RpcArg>& args);
    // The number of the first ERROR token of a reply that starts with it; 0 otherwise.
    static int FirstError(const std::string& reply, std::string* text = nullptr);
    // Reads one whole reply message (its payloads joined); false when the server closed.
    bool ReadReply(std::string& payload, int timeoutMs = 5000, size_t* largestPacket = nullptr);
    // True when the server has closed the connection (reads end) within the timeout.
    bool Closed(int timeoutMs = 5000);
    // PRELOGIN and LOGIN7 with good credentials; true when the login is acknowledged.
    bool LoginAs(const std::string& user, const std::string& password);

private:
    int fd_ = -1;
};
