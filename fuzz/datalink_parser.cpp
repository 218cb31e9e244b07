// Feeds arbitrary bytes to the data-link reader: decoding, the "[oledb]" structure, the
// init string's items, the copy without the password and the ODBC mapping.  Only
// EDatabaseError may come out; anything else (a crash, another exception) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include "platform/datalink/DataLink.h"

// One pass over one file's bytes.
static void ReadOne(const std::string& bytes) {
    try {
        AnsiString init = ParseDataLinkBytes(bytes);
        InitStringWithoutPassword(init);
        TDataLink link = TDataLink::ParseInitString(init);
        TDataLink::ParseInitString(link.InitString(true));
        OdbcConnectionString(link);
    } catch (const EDatabaseError&) {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadOne(bytes);
    // Random bytes seldom begin with the header line; behind one they reach the init
    // string's parser and the mapping, in the 8-bit and the UTF-16 form.
    ReadOne("[oledb]\r\n; c\r\nProvider=SQLOLEDB.1;" + bytes);
    std::string wide = "\xFF\xFE[\0o\0l\0e\0d\0b\0]\0\r\0\n\0";
    ReadOne(wide + bytes);
    return 0;
}
