// Writing a data-link file as Windows writes it, for the ADO tests.
#pragma once
#include <fstream>
#include <string>

// <folder>/mssql.udl holding `init` (ASCII), UTF-16LE with a byte-order mark.
inline std::string WriteUdl(const std::string& folder, const std::string& init) {
    std::string text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + init + "\r\n";
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    std::string path = folder + "/mssql.udl";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}
