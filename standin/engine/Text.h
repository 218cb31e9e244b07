// Text rules of the server's collation: case-insensitive, accent-sensitive comparison of
// names and data, trailing blanks ignored, and the code page that varchar values live in.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Decodes one UTF-8 code point at s[i], advancing i; invalid bytes come out as themselves.
char32_t NextCodePoint(std::string_view s, size_t& i);
void AppendUtf8(std::string& out, char32_t c);
// Characters as SQL Server counts them for nvarchar (UTF-16 units) and varchar (one per character
// in a single-byte code page).
size_t Utf16Length(std::string_view s);
size_t CharLength(std::string_view s);
// The first n characters of s.
std::string CharPrefix(std::string_view s, size_t n);

// Lower-cases the letters the case-insensitive collation folds (Latin, Greek, Cyrillic).
char32_t FoldChar(char32_t c);
std::string FoldCase(std::string_view s);
// Compares as the collation does: case-insensitive, trailing blanks ignored.  <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
bool EqualNames(std::string_view a, std::string_view b);

// Which characters a single-byte code page can hold; the others become '?' in varchar.
class CodePage {
public:
    explicit CodePage(int number);
    // The text as it survives a trip through the code page.
    std::string Narrow(std::string_view utf8) const;
    void NarrowInPlace(std::string& utf8) const;
    int Number() const { return number_; }

private:
    int number_;
    std::vector<bool> representable_;   // indexed by BMP code point
};

}  // namespace standin
