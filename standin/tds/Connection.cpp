#include "Connection.h"

#include "Bytes.h"
#include "Log.h"
#include "Login.h"
#include "Requests.h"
#include "Tokens.h"
#include "TypeCodec.h"
#include "Unicode.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <strings.h>

namespace standin::tds {

namespace {

constexpr size_t kFlushAt = 16 * 1024;
constexpr uint16_t kCommandSelect = 0xC1;

/* An engine message built here (login errors, protocol-level refusals). */
Message MakeMessage(int number, uint8_t state, uint8_t severity, std::string text) {
    Message m;
    m.number = number;
    m.state = state;
    m.severity = severity;
    m.text = std::move(text);
    return m;
}

/* Compares two byte strings in time that depends only on their lengths, so a wrong
** password reveals nothing by how fast it is refused. */
bool SameSecret(const std::string& given, const std::string& expected) {
    unsigned char diff = given.size() == expected.size() ? 0 : 1;
    for (size_t i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ (i < expected.size() ? expected[i] : 0));
    return diff == 0;
}

}  // namespace

Connection::Connection(int fd, Engine& engine, const ServerConfig& config, uint16_t spid)
    : fd_(fd), engine_(engine), config_(config), spid_(spid), reader_(fd), sink_(fd), writer_(sink_) {
    writer_.SetSpid(spid);
}

/* Closing the session rolls back its open transaction: the client is gone. */
Connection::~Connection() {
    try {
        if (session_) session_->Close();
    } catch (const std::exception& e) {
        Log("connection " + std::to_string(spid_) + ": closing the session failed: " + e.what());
    }
}

/* Login, then one request after another.  A protocol error ends only this connection. */
void Connection::Run() {
    try {
        if (!Login()) return;
        ClientMessage request;
        while (reader_.ReadMessage(request)) {
            if ((request.status & (kResetConnection | kResetConnectionKeepTran)) && request.type != kAttention) ResetSession();
            attention_ = false;
            switch (request.type) {
            case kSqlBatch: HandleBatch(request.payload); break;
            case kRpc: HandleRpc(request.payload); break;
            case kTransactionManager: HandleTransactionManager(request.payload); break;
            case kAttention: SendDoneOnly(kDoneAttention); break;
            case kBulkLoad:
            {
                writer_.Begin();
                WriteError(50000, 1, 16, "Bulk load is not supported by this server.");
                ByteWriter w(out_);
                WriteDone(w, kTokenDone, kDoneError, 0, 0);
                Flush();
                writer_.End();
                break;
            }
            default:
                throw ProtocolError("unexpected message type " + std::to_string(request.type) + " after login");
            }
            if (writer_.Failed()) return;
        }
    } catch (const std::exception& e) {   // a ProtocolError, or no memory left for this client
        Log("connection " + std::to_string(spid_) + ": " + e.what() + "; closing it");
    }
}

/* PRELOGIN (optional), then LOGIN7: credentials, then the engine opens the session. */
bool Connection::Login() {
    ClientMessage message;
    if (!reader_.ReadMessage(message)) return false;
    if (message.type == kPrelogin) {
        PreloginRequest pre = ParsePrelogin(message.payload);
        writer_.Begin();
        writer_.Put(BuildPreloginReply());
        if (!writer_.End()) return false;
        if (pre.encryption == kEncryptOn || pre.encryption == kEncryptRequired)
            Log("connection " + std::to_string(spid_) + ": the client asks for encryption, which this server does not support");
        if (!reader_.ReadMessage(message)) return false;
        if (message.type == kPrelogin)
            throw ProtocolError("the client started TLS, which this server does not support (turn encryption off)");
    }
    if (message.type != kLogin7) throw ProtocolError("expected LOGIN7, got message type " + std::to_string(message.type));
    Login7 login = ParseLogin7(message.payload);

    if (login.tdsVersion < 0x73000000) {
        Refuse({MakeMessage(18456, 1, 14, "Login failed for user '" + login.userName + "'."),
                MakeMessage(50000, 1, 14, "This server speaks TDS 7.3 and 7.4 only.")});
        return false;
    }
    bool userOk = strcasecmp(login.userName.c_str(), config_.user.c_str()) == 0;
    bool passwordOk = SameSecret(login.password, config_.password);
    if (login.integratedSecurity || !userOk || !passwordOk) {
        Log("connection " + std::to_string(spid_) + ": login failed for user '" + login.userName + "'");
        Refuse({MakeMessage(18456, 1, 14, "Login failed for user '" + login.userName + "'.")});
        return false;
    }

    login_.user = config_.user;
    login_.database = login.database;
    login_.language = login.language;
    std::vector<Event> events;
    try {
        session_ = engine_.Connect(login_, events);
    } catch (const std::exception& e) {
        Log(std::string("connection: the engine failed to open a session: ") + e.what());
        session_.reset();
    }
    if (!session_) {
        std::vector<Message> messages;
        bool hasLoginFailed = false;
        for (const Event& ev : events)
            if (auto* m = std::get_if<Message>(&ev)) {
                messages.push_back(*m);
                hasLoginFailed |= m->number == 18456;
            }
        if (!hasLoginFailed) messages.push_back(MakeMessage(18456, 1, 14, "Login failed for user '" + login.userName + "'."));
        Refuse(messages);
        return false;
    }

    uint32_t packetSize = login.packetSize == 0 ? 4096 : login.packetSize;
    if (packetSize < 512) packetSize = 512;
    if (packetSize > 32767) packetSize = 32767;
    uint32_t version = login.tdsVersion >= kTds74 ? kTds74 : login.tdsVersion;   // 7.3A or 7.3B as asked
    std::string language = login.language.empty() ? "us_english" : login.language;

    ByteWriter w(out_);
    writer_.Begin();
    WriteEnvChangeText(w, kEnvDatabase, session_->CurrentDatabase(), "master");
    WriteMessage(w, MakeMessage(5701, 2, 0, "Changed database context to '" + session_->CurrentDatabase() + "'."), config_.serverName);
    WriteEnvChangeCollation(w, config_.collation.Bytes());
    WriteEnvChangeText(w, kEnvLanguage, language, "");
    WriteMessage(w, MakeMessage(5703, 1, 0, "Changed language setting to " + language + "."), config_.serverName);
    // Anything else the engine had to say at login (its own notices), except what we just sent.
    for (const Event& ev : events)
        if (auto* m = std::get_if<Message>(&ev))
            if (m->number != 5701 && m->number != 5703) WriteMessage(w, *m, config_.serverName);
    WriteLoginAck(w, version);
    WriteEnvChangeText(w, kEnvPacketSize, std::to_string(packetSize), "4096");
    WriteDone(w, kTokenDone, kDoneFinal, 0, 0);
    Flush();
    if (!writer_.End()) return false;
    writer_.SetPacketSize(packetSize);
    return true;
}

/* Sends the login's error messages and a DONE with the error flag; the caller then closes. */
void Connection::Refuse(const std::vector<Message>& messages) {
    ByteWriter w(out_);
    writer_.Begin();
    for (const Message& m : messages) WriteMessage(w, m, config_.serverName);
    WriteDone(w, kTokenDone, kDoneError, 0, 0);
    Flush();
    writer_.End();
}

/* A reset-connection request: the session starts over as if just logged in. */
void Connection::ResetSession() {
    if (session_) session_->Close();
    std::vector<Event> events;
    session_ = engine_.Connect(login_, events);
    if (!session_) throw ProtocolError("the session could not be reset");
    prepared_.clear();
    ByteWriter w(out_);
    WriteEnvChangeReset(w);   // goes out at the start of the next reply
}

/* Hands the tokens gathered so far to the packet writer. */
void Connection::Flush() {
    if (!out_.empty()) writer_.Put(out_);
    out_.clear();
}

/* A reply that is one DONE: the answer to an attention that came after its reply ended. */
void Connection::SendDoneOnly(uint16_t status) {
    writer_.Begin();
    ByteWriter w(out_);
    WriteDone(w, kTokenDone, status, 0, 0);
    Flush();
    writer_.End();
}

/* Queues an ERROR or INFO token with our server name. */
void Connection::WriteError(int number, uint8_t state, uint8_t severity, const std::string& text) {
    ByteWriter w(out_);
    WriteMessage(w, MakeMessage(number, state, severity, text), config_.serverName);
}

/* Runs an engine call; an exception inside the engine becomes an error message for this
** request instead of ending the connection. */
std::vector<Event> Connection::Guarded(const char* what, const std::function<std::vector<Event>()>& call) {
    try {
        return call();
    } catch (const std::exception& e) {
        Log(std::string("connection ") + std::to_string(spid_) + ": the engine failed in " + what + ": " + e.what());
        Done done;
        done.error = true;
        return {MakeMessage(50000, 1, 16, std::string("Internal error in the stand-in: ") + e.what()), done};
    }
}

/* A SQL batch: its text goes to the engine, its events back as tokens. */
void Connection::HandleBatch(const std::string& payload) {
    std::string sql = ParseSqlBatch(payload);
    std::vector<Event> events = Guarded("a batch", [&] { return session_->ExecuteBatch(sql); });
    writer_.Begin();
    bool sawError = false;
    WriteEvents(events, false, sawError);
    Flush();
    writer_.End();
}

/* Writes the engine's events as tokens.  Each Done becomes DONE (or DONEINPROC inside an
** RPC) with MORE when anything follows; a batch always ends in a final DONE.  Answers
** false when the client stopped the reply with an attention. */
bool Connection::WriteEvents(const std::vector<Event>& events, bool inProc, bool& sawError) {
    ByteWriter w(out_);
    size_t lastDone = events.size();
    for (size_t i = 0; i < events.size(); ++i)
        if (std::holds_alternative<Done>(events[i])) lastDone = i;
    bool trailing = lastDone == events.size() || lastDone + 1 < events.size();
    bool errorSinceDone = false;
    bool afterResult = false;
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& ev = events[i];
        if (auto* m = std::get_if<Message>(&ev)) {
            WriteMessage(w, *m, config_.serverName);
            if (m->severity > 10) sawError = errorSinceDone = true;
        } else if (auto* env = std::get_if<EnvChange>(&ev)) {
            switch (env->kind) {
            case EnvChange::Database: WriteEnvChangeText(w, kEnvDatabase, env->newValue, env->oldValue); break;
            case EnvChange::Language: WriteEnvChangeText(w, kEnvLanguage, env->newValue, env->oldValue); break;
            case EnvChange::BeginTransaction: WriteEnvChangeTransaction(w, kEnvBeginTransaction, env->transactionId); break;
            case EnvChange::CommitTransaction: WriteEnvChangeTransaction(w, kEnvCommitTransaction, env->transactionId); break;
            case EnvChange::RollbackTransaction: WriteEnvChangeTransaction(w, kEnvRollbackTransaction, env->transactionId); break;
            }
        } else if (auto* rs = std::get_if<ResultSet>(&ev)) {
            if (!WriteResultSet(*rs)) {
                WriteDone(w, kTokenDone, kDoneAttention, 0, 0);
                return false;
            }
            afterResult = true;
        } else if (auto* done = std::get_if<Done>(&ev)) {
            uint16_t status = (done->error ? kDoneError : 0) | (done->hasCount ? kDoneCount : 0);
            if (inProc || i != lastDone || trailing) status |= kDoneMore;
            WriteDone(w, inProc ? kTokenDoneInProc : kTokenDone, status, afterResult ? kCommandSelect : 0,
                      done->hasCount ? uint64_t(done->count) : 0);
            if (done->error) sawError = true;
            errorSinceDone = afterResult = false;
        }
        if (out_.size() >= kFlushAt) Flush();
    }
    if (trailing && !inProc) WriteDone(w, kTokenDone, errorSinceDone ? kDoneError : kDoneFinal, 0, 0);
    return true;
}

/* COLMETADATA, then one ROW per row.  Every time a batch of packets has gone out we look
** for an attention from the client, so a cancelled large result stops early. */
bool Connection::WriteResultSet(const ResultSet& rs) {
    if (rs.columns.empty()) return true;
    ByteWriter w(out_);
    const auto collation = config_.collation.Bytes();
    std::vector<WireType> types;
    types.reserve(rs.columns.size());
    w.U8(kTokenColMetadata);
    w.U16(uint16_t(rs.columns.size()));
    for (size_t c = 0; c < rs.columns.size(); ++c) {
        const Column& column = rs.columns[c];
        types.push_back(ResultWireType(column, rs, c, *config_.codePage, collation));
        w.U32(0);   // user type
        uint16_t flags = 0x0008 | (column.nullable ? 0x0001 : 0) | (column.identity ? 0x0010 : 0);
        w.U16(flags);
        WriteTypeInfo(w, types.back());
        std::string wide = Utf8ToUtf16(column.name);
        if (wide.size() > 2 * 255) wide.resize(2 * 255);
        w.U8(uint8_t(wide.size() / 2));
        w.Bytes(wide);
    }
    // A row with NULLs goes as NBCROW when its null bitmap is shorter than the NULL
    // markers it replaces, as SQL Server does.
    static const Value kNullValue;
    const size_t bitmapBytes = (types.size() + 7) / 8;
    std::string bitmap(bitmapBytes, '\0');
    for (const auto& row : rs.rows) {
        size_t saved = 0;
        std::fill(bitmap.begin(), bitmap.end(), '\0');
        for (size_t c = 0; c < types.size(); ++c)
            if (c >= row.size() || row[c].null) {
                saved += NullMarkerSize(types[c]);
                bitmap[c / 8] = char(bitmap[c / 8] | 1 << (c % 8));
            }
        bool compressed = saved > bitmapBytes;
        if (compressed) {
            w.U8(kTokenNbcRow);
            w.Bytes(bitmap);
        } else {
            w.U8(kTokenRow);
        }
        for (size_t c = 0; c < types.size(); ++c) {
            const Value& v = c < row.size() ? row[c] : kNullValue;
            if (compressed && v.null) continue;
            WriteValue(w, types[c], v, *config_.codePage, scratch_);
        }
        if (out_.size() >= kFlushAt) {
            Flush();
            if (writer_.Flushed() != checkedAt_) {
                checkedAt_ = writer_.Flushed();
                if (reader_.AttentionPending()) {
                    attention_ = true;
                    return false;
                }
            }
        }
    }
    return true;
}

/* An RPC request: every call in it, one reply.  A parameter type we cannot read
** fails the request with 8009 and keeps the connection. */
void Connection::HandleRpc(const std::string& payload) {
    std::vector<RpcCall> calls;
    try {
        calls = ParseRpcRequest(payload, *config_.codePage);
    } catch (const UnsupportedType& u) {
        char text[200];
        snprintf(text, sizeof text,
                 "The incoming tabular data stream (TDS) remote procedure call (RPC) protocol stream is incorrect. "
                 "Parameter %d (\"%s\"): Data type 0x%02X is unknown.", u.ordinal, u.name.c_str(), u.type);
        writer_.Begin();
        WriteError(8009, 1, 16, text);
        ByteWriter w(out_);
        WriteDone(w, kTokenDone, kDoneError, 0, 0);
        Flush();
        writer_.End();
        return;
    }
    writer_.Begin();
    for (size_t k = 0; k < calls.size() && !attention_; ++k) HandleCall(calls[k], k + 1 < calls.size());
    Flush();
    writer_.End();
}

}  // namespace standin::tds
