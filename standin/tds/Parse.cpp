#include "Parse.h"

#include "Bytes.h"
#include "Collation.h"
#include "Login.h"
#include "Packet.h"
#include "Requests.h"
#include "TypeCodec.h"

namespace standin::tds {

namespace {

/* Encodes the decoded parameters of the calls as one result row, as a reply would carry
** them, so that the encoder meets whatever the decoder produced. */
void EncodeAsRow(const std::vector<RpcCall>& calls, const CodePage& codePage) {
    ResultSet rs;
    std::vector<Value> row;
    for (const RpcCall& call : calls)
        for (const RpcParam& p : call.params) {
            Column c;
            c.name = p.name;
            c.type = p.value.type;
            rs.columns.push_back(c);
            row.push_back(p.value);
        }
    rs.rows.push_back(row);
    std::string out, scratch;
    ByteWriter w(out);
    const auto collation = FindCollation("Czech_CI_AS")->Bytes();
    for (size_t i = 0; i < rs.columns.size(); ++i) {
        WireType t = ResultWireType(rs.columns[i], rs, i, codePage, collation);
        WriteTypeInfo(w, t);
        WriteValue(w, t, row[i], codePage, scratch);
    }
}

}  // namespace

const uint8_t kSampleAllHeaders[22] = {22, 0, 0, 0, 18, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};

namespace {

/* Parses one complete message by its type; throws ProtocolError when it is malformed. */
void ParseMessage(const ClientMessage& message) {
    static const auto codePage = CodePage::Get(1250);
    switch (message.type) {
            case kPrelogin: ParsePrelogin(message.payload); break;
            case kLogin7: ParseLogin7(message.payload); break;
            case kSqlBatch: ParseSqlBatch(message.payload); break;
            case kTransactionManager: ParseTmRequest(message.payload); break;
            case kRpc: {
                try {
                    auto calls = ParseRpcRequest(message.payload, *codePage);
                    for (const RpcCall& call : calls)
                        for (size_t k = 1; k < call.params.size(); ++k)
                            if (!call.params[k].value.null) ParseParameterDeclarations(call.params[k].value.s);
                    EncodeAsRow(calls, *codePage);
                } catch (const UnsupportedType&) {
                }
                break;
            }
            default: break;
            }
}

}  // namespace

/* Frames packets as a connection does and parses each complete message. */
size_t ParseClientBytes(const uint8_t* data, size_t size) {
    MessageAssembler assembler;
    ClientMessage message;
    size_t parsed = 0;
    try {
        while (size >= kHeaderSize) {
            size_t length = MessageAssembler::PacketLength(data);
            if (length > size) break;
            bool complete = assembler.Add(data, length, message);
            data += length;
            size -= length;
            if (!complete) continue;
            ParseMessage(message);
            ++parsed;
        }
    } catch (const ProtocolError&) {
    }
    return parsed;
}

/* Parses one payload as the message type given. */
bool ParseClientPayload(uint8_t type, const uint8_t* data, size_t size) {
    ClientMessage message;
    message.type = type;
    message.payload.assign(reinterpret_cast<const char*>(data), size);
    try {
        ParseMessage(message);
        return true;
    } catch (const ProtocolError&) {
        return false;
    }
}

}  // namespace standin::tds
