// The two messages that open a connection: PRELOGIN and LOGIN7.
#pragma once
#include <cstdint>
#include <string>

namespace standin::tds {

enum Encryption : uint8_t { kEncryptOff = 0, kEncryptOn = 1, kEncryptNotSupported = 2, kEncryptRequired = 3 };

struct PreloginRequest {
    uint8_t encryption = kEncryptNotSupported;
    bool mars = false;
};

// Parses the option table of a client's PRELOGIN.
PreloginRequest ParsePrelogin(const std::string& payload);
// Our answer: version 13.0.6300, encryption not supported, no MARS.
std::string BuildPreloginReply();

struct Login7 {
    uint32_t tdsVersion = 0;
    uint32_t packetSize = 0;
    bool readOnlyIntent = false;
    std::string hostName, userName, password, appName, serverName, libraryName, language, database;
    bool integratedSecurity = false;
};

// Parses LOGIN7: the fixed part, then every offset/length pair checked against the
// message; the password is de-scrambled.
Login7 ParseLogin7(const std::string& payload);

}  // namespace standin::tds
