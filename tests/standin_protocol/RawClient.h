// A bare TCP client that speaks TDS packets by hand, for input no driver would send.
#pragma once
#include <cstdint>
#include <string>

class RawClient {
public:
    explicit RawClient(int port);
    ~RawClient();
    bool Send(const std::string& bytes);
    // One packet of the given type and status around payload.
    static std::string Packet(uint8_t type, uint8_t status, const std::string& payload);
    // A PRELOGIN with the given encryption byte, and a LOGIN7 for user and password.
    static std::string Prelogin(uint8_t encryption);
    static std::string Login7(const std::string& user, const std::string& password, const std::string& database = "");
    // Reads one whole reply message (its payloads joined); false when the server closed.
    bool ReadReply(std::string& payload, int timeoutMs = 5000);
    // True when the server has closed the connection (reads end) within the timeout.
    bool Closed(int timeoutMs = 5000);
    // PRELOGIN and LOGIN7 with good credentials; true when the login is acknowledged.
    bool LoginAs(const std::string& user, const std::string& password);

private:
    int fd_ = -1;
};
