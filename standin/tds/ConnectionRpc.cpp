// The RPC calls a client makes (sp_executesql and the prepare family) and the
// transaction-manager requests.
#include "Bytes.h"
#include "Connection.h"
#include "Log.h"
#include "Requests.h"
#include "Tokens.h"

#include <strings.h>

namespace standin::tds {

namespace {

/* Which system procedure a call names, by id or by name. */
uint16_t ProcedureOf(const RpcCall& call) {
    if (call.procId != 0) return call.procId;
    std::string name = call.procName;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(dot + 1);
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    static const std::pair<const char*, uint16_t> kNames[] = {
        {"sp_executesql", kSpExecuteSql}, {"sp_prepare", kSpPrepare}, {"sp_execute", kSpExecute},
        {"sp_prepexec", kSpPrepExec}, {"sp_unprepare", kSpUnprepare},
    };
    for (const auto& [known, id] : kNames)
        if (strcasecmp(name.c_str(), known) == 0) return id;
    return 0;
}

/* The name SQL Server uses for a system procedure in its messages. */
const char* ProcedureName(uint16_t id) {
    switch (id) {
    case kSpExecuteSql: return "sp_executesql";
    case kSpPrepare: return "sp_prepare";
    case kSpExecute: return "sp_execute";
    case kSpPrepExec: return "sp_prepexec";
    case kSpUnprepare: return "sp_unprepare";
    default: return "?";
    }
}

/* Whether a parameter value is of a character kind (a statement or a declaration). */
bool IsText(const Value& v) {
    switch (v.type.type) {
    case SqlType::Char: case SqlType::VarChar: case SqlType::Text:
    case SqlType::NChar: case SqlType::NVarChar: case SqlType::NText:
        return true;
    default:
        return false;
    }
}

/* A class 16 error message, the kind a failed call gets. */
Message Error(int number, uint8_t state, std::string text) {
    Message m;
    m.number = number;
    m.state = state;
    m.severity = 16;
    m.text = std::move(text);
    return m;
}

/* Pairs the values of a call with the declarations of its statement: by name where the
** client named them, else by position.  On a mismatch, answers SQL Server's error for it. */
std::optional<Message> Bind(const std::string& procedure, const std::string& statement, const std::string& declarations,
                            const std::vector<RpcParam>& values, size_t first, std::vector<Parameter>& out) {
    auto decls = ParseParameterDeclarations(declarations);
    out.clear();
    for (auto& [name, type] : decls) {
        Parameter p;
        p.name = name;
        p.declaredType = type;
        out.push_back(std::move(p));
    }
    std::vector<bool> supplied(out.size(), false);
    size_t position = 0;
    for (size_t k = first; k < values.size(); ++k) {
        const RpcParam& value = values[k];
        size_t index = out.size();
        if (value.name.empty()) {
            index = position;
        } else {
            for (size_t d = 0; d < out.size(); ++d)
                if (strcasecmp(out[d].name.c_str(), value.name.c_str()) == 0) { index = d; break; }
            if (index == out.size())
                return Error(8145, 1, value.name + " is not a parameter for procedure " + procedure + ".");
        }
        if (index >= out.size()) return Error(8144, 2, "Procedure or function " + procedure + " has too many arguments specified.");
        out[index].value = value.value;
        supplied[index] = true;
        position = index + 1;
    }
    for (size_t d = 0; d < out.size(); ++d)
        if (!supplied[d]) {
            std::string query = "(" + declarations + ")" + statement;
            if (query.size() > 4000) query.resize(4000);
            return Error(8178, 1, "The parameterized query '" + query + "' expects the parameter '" + out[d].name +
                                      "', which was not supplied.");
        }
    return std::nullopt;
}

}  // namespace

/* One call of an RPC request.  Its statements end in DONEINPROC; then the return status,
** the output handle where there is one, and DONEPROC. */
void Connection::HandleCall(const RpcCall& call, bool more) {
    ByteWriter w(out_);
    uint16_t id = ProcedureOf(call);
    const auto& p = call.params;
    auto fail = [&](const Message& m) {
        WriteMessage(w, m, config_.serverName);
        WriteDone(w, kTokenDoneProc, uint16_t(kDoneError | (more ? kDoneMore : 0)), 0, 0);
    };
    auto textAt = [&](size_t k) -> const std::string* {
        return k < p.size() && !p[k].value.null && IsText(p[k].value) ? &p[k].value.s : nullptr;
    };
    auto intAt = [&](size_t k) -> std::optional<int32_t> {
        if (k >= p.size() || p[k].value.null) return std::nullopt;
        switch (p[k].value.type.type) {
        case SqlType::TinyInt: case SqlType::SmallInt: case SqlType::Int: case SqlType::BigInt: return int32_t(p[k].value.i);
        default: return std::nullopt;
        }
    };

    std::string statement, declarations;
    size_t firstValue = 0;
    int32_t handle = 0;
    bool returnsHandle = false;
    switch (id) {
    case kSpExecuteSql:
        if (!textAt(0)) return fail(Error(201, 4, "Procedure or function 'sp_executesql' expects parameter '@statement', which was not supplied."));
        statement = *textAt(0);
        if (p.size() > 1) {
            if (!textAt(1) && !(p[1].value.null && IsText(p[1].value)))
                return fail(Error(214, 2, "Procedure expects parameter '@params' of type 'ntext/nchar/nvarchar'."));
            if (textAt(1)) declarations = *textAt(1);
        }
        firstValue = 2;
        break;
    case kSpPrepare:
    case kSpPrepExec:
        if (!textAt(2)) return fail(Error(201, 4, std::string("Procedure or function '") + ProcedureName(id) + "' expects parameter '@stmt', which was not supplied."));
        statement = *textAt(2);
        if (textAt(1)) declarations = *textAt(1);
        handle = nextHandle_++;
        prepared_[handle] = Prepared{statement, declarations};
        returnsHandle = true;
        firstValue = 3;
        if (id == kSpPrepare) {
            WriteReturnStatus(w, 0);
            WriteReturnValueInt(w, 0, p.empty() ? std::string() : p[0].name, handle);
            WriteDone(w, kTokenDoneProc, more ? kDoneMore : kDoneFinal, 0, 0);
            return;
        }
        break;
    case kSpExecute: {
        auto h = intAt(0);
        auto found = h ? prepared_.find(*h) : prepared_.end();
        if (found == prepared_.end())
            return fail(Error(8179, 4, "Could not find prepared statement with handle " + std::to_string(h.value_or(0)) + "."));
        statement = found->second.statement;
        declarations = found->second.declarations;
        firstValue = 1;
        break;
    }
    case kSpUnprepare: {
        auto h = intAt(0);
        if (h) prepared_.erase(*h);
        WriteReturnStatus(w, 0);
        WriteDone(w, kTokenDoneProc, more ? kDoneMore : kDoneFinal, 0, 0);
        return;
    }
    default:
        return fail(Error(2812, 62, "Could not find stored procedure '" + call.procName + "'."));
    }

    std::vector<Parameter> params;
    if (auto mismatch = Bind(ProcedureName(id), statement, declarations, p, firstValue, params)) return fail(*mismatch);
    std::vector<Event> events = Guarded(ProcedureName(id), [&] { return session_->ExecuteWithParameters(statement, params); });
    bool sawError = false;
    if (!WriteEvents(events, true, sawError)) return;   // stopped by an attention
    int32_t status = 0;
    if (sawError)
        for (const Event& ev : events)
            if (auto* m = std::get_if<Message>(&ev))
                if (m->severity > 10) status = m->number;
    WriteReturnStatus(w, status);
    if (returnsHandle) WriteReturnValueInt(w, 0, p.empty() ? std::string() : p[0].name, handle);
    WriteDone(w, kTokenDoneProc, uint16_t((sawError ? kDoneError : 0) | (more ? kDoneMore : 0)), 0, 0);
}

/* Begin, commit and rollback as transaction-manager requests, answered with the same
** ENVCHANGE tokens a BEGIN/COMMIT/ROLLBACK statement gets.  DTC requests are refused. */
void Connection::HandleTransactionManager(const std::string& payload) {
    TmRequest tm = ParseTmRequest(payload);
    std::vector<Event> events;
    switch (tm.type) {
    case kTmBegin:
        events = Guarded("begin transaction", [&] { return session_->BeginTransaction(); });
        break;
    case kTmCommit:
    case kTmRollback:
        // Ending a transaction that is not open is a no-op, as a client's "end the
        // transaction if any" means; then a new one begins when asked.
        if (session_->TransactionId() != 0)
            events = Guarded("end transaction", [&] {
                return tm.type == kTmCommit ? session_->CommitTransaction() : session_->RollbackTransaction();
            });
        if (tm.beginAfter) {
            auto begun = Guarded("begin transaction", [&] { return session_->BeginTransaction(); });
            events.insert(events.end(), begun.begin(), begun.end());
        }
        break;
    case kTmSave:
        events.push_back(Error(50000, 1, "Save points through the transaction manager are not supported by this server."));
        break;
    default:
        events.push_back(Error(8501, 3, "MSDTC on server '" + config_.serverName + "' is unavailable."));
        break;
    }
    // One DONE ends the reply; the engine's own statement ends are dropped.
    std::vector<Event> tokens;
    bool error = false;
    for (Event& ev : events) {
        if (auto* done = std::get_if<Done>(&ev)) {
            error |= done->error;
            continue;
        }
        if (auto* m = std::get_if<Message>(&ev)) error |= m->severity > 10;
        tokens.push_back(std::move(ev));
    }
    Done done;
    done.error = error;
    tokens.push_back(done);
    writer_.Begin();
    bool sawError = false;
    WriteEvents(tokens, false, sawError);
    Flush();
    writer_.End();
}

}  // namespace standin::tds
