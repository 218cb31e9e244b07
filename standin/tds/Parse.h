// Parsing client bytes without a socket: the packet framing and every request parser, the
// way a connection applies them.  For fuzzing and for tests of malformed input.
#pragma once
#include <cstddef>
#include <cstdint>

namespace standin::tds {

// Splits the bytes into packets, joins them into messages and parses each message by its
// type (PRELOGIN, LOGIN7, SQL batch, RPC with its parameter values, transaction manager);
// decoded parameters and a sample result are encoded again as reply tokens.  Answers how
// many messages parsed cleanly.  Never throws: malformed input only ends the parse.
size_t ParseClientBytes(const uint8_t* data, size_t size);

// Parses one message payload as the given packet type (for fuzzing a parser directly,
// without having to guess a valid packet header first).  Answers true when it parsed.
bool ParseClientPayload(uint8_t type, const uint8_t* data, size_t size);

// The ALL_HEADERS block a driver puts before every request (a transaction descriptor of 0).
extern const uint8_t kSampleAllHeaders[22];

}  // namespace standin::tds
