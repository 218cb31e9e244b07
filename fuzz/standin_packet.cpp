// libFuzzer entry point for the stand-in's packet framing and request parsers.  The bytes
// are read twice: as a raw client stream, and as the payload of one message whose type
// the first byte picks (with a valid ALL_HEADERS block in front when its top bit is set),
// so that random input reaches the deeper parsers too.
#include "standin/tds/Parse.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    standin::tds::ParseClientBytes(data, size);
    if (size == 0) return 0;
    static const uint8_t kTypes[] = {1, 3, 14, 16, 18};
    uint8_t type = kTypes[(data[0] & 0x7F) % sizeof kTypes];
    std::string payload;
    if (data[0] & 0x80)
        payload.assign(reinterpret_cast<const char*>(standin::tds::kSampleAllHeaders), sizeof standin::tds::kSampleAllHeaders);
    payload.append(reinterpret_cast<const char*>(data + 1), size - 1);
    standin::tds::ParseClientPayload(type, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    return 0;
}
