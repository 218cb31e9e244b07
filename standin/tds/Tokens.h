// The tokens of a reply stream, each appended to a byte buffer as SQL Server writes it.
#pragma once
#include "Bytes.h"
#include "standin/engine/Engine.h"

#include <array>
#include <cstdint>
#include <string>

namespace standin::tds {

enum TokenType : uint8_t {
    kTokenReturnStatus = 0x79, kTokenColMetadata = 0x81, kTokenError = 0xAA, kTokenInfo = 0xAB,
    kTokenReturnValue = 0xAC, kTokenLoginAck = 0xAD, kTokenRow = 0xD1, kTokenNbcRow = 0xD2, kTokenEnvChange = 0xE3,
    kTokenDone = 0xFD, kTokenDoneProc = 0xFE, kTokenDoneInProc = 0xFF,
};

enum DoneStatus : uint16_t {
    kDoneFinal = 0x00, kDoneMore = 0x01, kDoneError = 0x02, kDoneInTransaction = 0x04, kDoneCount = 0x10,
    kDoneAttention = 0x20, kDoneServerError = 0x100,
};

enum EnvChangeType : uint8_t {
    kEnvDatabase = 1, kEnvLanguage = 2, kEnvPacketSize = 4, kEnvCollation = 7, kEnvBeginTransaction = 8,
    kEnvCommitTransaction = 9, kEnvRollbackTransaction = 10, kEnvResetConnection = 18,
};

// The TDS version we answer with, and the server version we announce (SQL Server 2016 SP3).
constexpr uint32_t kTds74 = 0x74000004;
constexpr uint8_t kServerMajor = 13, kServerMinor = 0;
constexpr uint16_t kServerBuild = 6300;

void WriteLoginAck(ByteWriter& w, uint32_t tdsVersion);
// ENVCHANGE with two B_VARCHAR values (database, language, packet size).
void WriteEnvChangeText(ByteWriter& w, uint8_t type, const std::string& newValue, const std::string& oldValue);
void WriteEnvChangeCollation(ByteWriter& w, const std::array<uint8_t, 5>& collation);
// ENVCHANGE 8/9/10: the new descriptor for begin, the old one for commit and rollback.
void WriteEnvChangeTransaction(ByteWriter& w, uint8_t type, uint64_t descriptor);
void WriteEnvChangeReset(ByteWriter& w);
// ERROR (severity above 10) or INFO, with the server's name.
void WriteMessage(ByteWriter& w, const Message& m, const std::string& serverName);
void WriteDone(ByteWriter& w, uint8_t token, uint16_t status, uint16_t command, uint64_t count);
void WriteReturnStatus(ByteWriter& w, int32_t status);
// RETURNVALUE of an int output parameter (the handle of sp_prepare and sp_prepexec).
void WriteReturnValueInt(ByteWriter& w, uint16_t ordinal, const std::string& name, int32_t value);

}  // namespace standin::tds
