// The data-link file on disk: decoding its bytes (UTF-16LE with a byte-order mark as
// Windows writes it; UTF-16 without one, UTF-8 and ANSI as well), finding the init
// string under "[oledb]", and writing the file back as Windows does, readable only by
// its owner because it may hold a password.
#include "DataLink.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

// UTF-16 code units from bytes, little- or big-endian; an odd last byte is dropped.
static std::u16string Utf16FromBytes(const std::string& bytes, size_t start, bool bigEndian) {
    std::u16string out;
    out.reserve((bytes.size() - start) / 2);
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        unsigned char a = bytes[i], b = bytes[i + 1];
        out += static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return out;
}

// True when the bytes are well-formed UTF-8 and hold at least one multi-byte sequence,
// which an 8-bit file in a Windows code page practically never does.
static bool LooksLikeUtf8(const std::string& bytes) {
    bool multi = false;
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = bytes[i];
        int follow = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (follow < 0 || (follow == 1 && c < 0xC2)) return false;
        if (follow > 0 && i + follow >= bytes.size()) return false;
        for (int k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        multi |= follow > 0;
        i += follow + 1;
    }
    return multi;
}

// The file's text in the ANSI code page, whatever encoding it was written in.
static AnsiString DecodeDataLinkBytes(const std::string& bytes) {
    auto at = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100; };
    if (at(0) == 0xFF && at(1) == 0xFE) return Utf16ToAnsi(Utf16FromBytes(bytes, 2, false));
    if (at(0) == 0xFE && at(1) == 0xFF) return Utf16ToAnsi(Utf16FromBytes(bytes, 2, true));
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return Utf8ToAnsi(bytes.substr(3));
    if (bytes.size() >= 2 && at(0) != 0 && at(1) == 0) return Utf16ToAnsi(Utf16FromBytes(bytes, 0, false));
    if (LooksLikeUtf8(bytes)) return Utf8ToAnsi(bytes);
    return bytes;
}

// Splits at CR LF, LF or CR.
static std::vector<AnsiString> SplitLines(const AnsiString& text) {
    std::vector<AnsiString> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == AnsiString::npos) { lines.push_back(text.substr(start)); break; }
        lines.push_back(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

AnsiString ParseDataLinkBytes(const std::string& bytes, const AnsiString& name) {
    AnsiString text = DecodeDataLinkBytes(bytes);
    // NUL characters (a file in an encoding we did not recognise) end nothing; drop them.
    std::erase(text, '\0');
    if (Trim(text).empty()) throw EDatabaseError(name + " is empty");
    bool header = false;
    for (const auto& raw : SplitLines(text)) {
        AnsiString line = Trim(raw);
        if (line.empty()) continue;
        if (!header) {
            AnsiString lower = line;
            for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower != "[oledb]") throw EDatabaseError(name + " is no OLE DB data link: its first line is not [oledb]");
            header = true;
            continue;
        }
        if (line[0] == ';') continue;
        return line;
    }
    throw EDatabaseError(name + " holds no connection settings");
}

AnsiString ReadDataLinkInitString(const AnsiString& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw EDatabaseError("The data-link file " + path + " is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        int err = errno;
        if (!FileExists(path)) throw EDatabaseError("The data-link file " + path + " does not exist");
        throw EDatabaseError("The data-link file " + path + " cannot be read: " + std::strerror(err));
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw EDatabaseError("The data-link file " + path + " cannot be read");
    return ParseDataLinkBytes(bytes, "The data-link file " + path);
}

TDataLink ReadDataLinkFile(const AnsiString& path) {
    return TDataLink::ParseInitString(ReadDataLinkInitString(path));
}

// Writes the file as Windows' data-link editor does: UTF-16LE with a byte-order mark,
// CR LF line ends, the "[oledb]" line, its comment line and the init string.  The bytes
// go to a new file of mode 0600 beside the old one, which then replaces it, so the
// password is never readable by others and a failed write leaves the old file whole.
void WriteDataLinkFile(const AnsiString& path, const TDataLink& link) {
    AnsiString text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + link.InitString(true) + "\r\n";
    std::u16string units = AnsiToUtf16(text);
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + units.size() * 2);
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    std::string temp = path + ".new-XXXXXX";
    int fd = mkstemp(temp.data());   // mode 0600
    if (fd < 0) throw EDatabaseError("The data-link file " + path + " cannot be written: " + std::strerror(errno));
    auto fail = [&](const char* what) {
        int err = errno;
        close(fd);
        unlink(temp.c_str());
        throw EDatabaseError("The data-link file " + path + " cannot be written (" + what + "): " + std::strerror(err));
    };
    if (fchmod(fd, 0600) != 0) fail("permissions");
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            fail("write");
        }
        done += static_cast<size_t>(w);
    }
    if (fsync(fd) != 0) fail("sync");
    if (close(fd) != 0) {
        int err = errno;
        unlink(temp.c_str());
        throw EDatabaseError("The data-link file " + path + " cannot be written: " + std::strerror(err));
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        unlink(temp.c_str());
        throw EDatabaseError("The data-link file " + path + " cannot be replaced: " + std::strerror(err));
    }
}
