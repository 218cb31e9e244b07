// The declared-type table of the source reader.  The old program's files declare their
// columns with the type names of the component it was written with; anything the table
// does not name is short text cut to 255 bytes, as that component read it.
#include "DeclaredType.h"
#include <cctype>
#include <string>

namespace {

// The declared type in lower case without any blanks, so "VARCHAR (20)" is "varchar(20)".
std::string Normalized(const char* declared) {
    std::string text;
    for (const char* p = declared; p && *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) text += char(std::tolower(static_cast<unsigned char>(*p)));
    return text;
}

// True when text is name followed by "(" digits [ "," digits ] ")"; the first number
// goes to length.  With allowScale false the "," part is refused.
bool NameWithLength(const std::string& text, const char* name, bool allowScale, int* length) {
    const std::string prefix = std::string(name) + "(";
    if (text.compare(0, prefix.size(), prefix) != 0 || text.back() != ')') return false;
    const std::string inside = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    const size_t comma = inside.find(',');
    auto digitsOnly = [](const std::string& s) {
        if (s.empty() || s.size() > 9) return false;
        for (char c : s) if (c < '0' || c > '9') return false;
        return true;
    };
    if (comma != std::string::npos) {
        if (!allowScale || !digitsOnly(inside.substr(0, comma)) || !digitsOnly(inside.substr(comma + 1))) return false;
    } else if (!digitsOnly(inside)) {
        return false;
    }
    if (length) *length = std::stoi(inside.substr(0, comma));
    return true;
}

bool OneOf(const std::string& text, std::initializer_list<const char*> names) {
    for (const char* name : names) if (text == name) return true;
    return false;
}

}  // namespace

TColumnType ColumnTypeOf(const char* declared) {
    const std::string type = Normalized(declared);
    int length = 0;
    if (OneOf(type, {"integer", "int"})) return {fkInteger, -1};
    // A bare "numeric" is read as its sized forms are: as a number.
    if (OneOf(type, {"float", "real", "currency", "financial", "money", "numeric"}) ||
        NameWithLength(type, "numeric", true, nullptr))
        return {fkFloat, -1};
    if (type == "date") return {fkDate, -1};
    if (OneOf(type, {"datetime", "timestamp"})) return {fkDateTime, -1};
    if (type == "time") return {fkTime, -1};
    if (OneOf(type, {"boolean", "logical"})) return {fkBoolean, -1};
    if (OneOf(type, {"text", "longtext", "memo", "clob"})) return {fkLongText, -1};
    if (OneOf(type, {"blob", "graphic"})) return {fkBlob, -1};
    if (OneOf(type, {"widetext", "widestring", "nclob", "nmemo", "ntext", "nlongtext"}) ||
        NameWithLength(type, "nvarchar", false, nullptr) || NameWithLength(type, "nchar", false, nullptr) ||
        NameWithLength(type, "nvarchar2", false, nullptr))
        return {fkWideText, -1};
    if (NameWithLength(type, "varchar", false, &length) || NameWithLength(type, "char", false, &length) ||
        NameWithLength(type, "varchar2", false, &length))
        return {fkText, length};
    if (OneOf(type, {"char", "byte"})) return {fkText, 1};
    return {fkText, 255};
}
