// SQL Server collations the stand-in can announce, and the single-byte code pages their
// varchar text travels in.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace standin::tds {

// The five bytes a collation has on the wire: LCID and comparison flags, then the sort id.
struct Collation {
    std::string name;
    uint32_t lcid = 0x0405;
    uint8_t flags = 0;        // bit 0 ignore case, 1 ignore accent, 2 ignore width, 3 ignore kana, 4 binary, 5 binary2
    uint8_t sortId = 0;
    int codePage = 1250;

    std::array<uint8_t, 5> Bytes() const;
};

// Looks a collation up by name ("Czech_CI_AS", "Latin1_General_CS_AS", ...), ignoring case.
std::optional<Collation> FindCollation(const std::string& name);

// The code page a collation from the wire uses for varchar text, from its LCID or sort id;
// 0 when unknown.
int CodePageOfCollation(const uint8_t bytes[5]);

// A single-byte Windows code page, with tables built once through iconv: decoding is a table
// look-up and encoding a hash look-up, cheap enough for every value of every row.
class CodePage {
public:
    // The code page by number (1250, 1252, ...); null when iconv does not know it.
    static std::shared_ptr<const CodePage> Get(int number);

    int Number() const { return number_; }
    // Bytes in this code page to UTF-8; a byte the code page leaves undefined becomes '?'.
    void Decode(const uint8_t* data, size_t n, std::string& out) const;
    // UTF-8 to this code page; a character it cannot hold becomes '?', as SQL Server does.
    void Encode(const std::string& utf8, std::string& out) const;

private:
    int number_ = 0;
    std::array<char32_t, 256> toUnicode_{};
    std::unordered_map<char32_t, uint8_t> fromUnicode_;
};

}  // namespace standin::tds
