// The T-SQL tokenizer.
#include "engine/Lexer.h"

#include <algorithm>
#include <unordered_set>

#include "engine/Errors.h"

namespace standin {

// SQL Server's reserved keywords: they cannot stand as plain names, and a syntax error at one
// is reported as error 156.
bool IsReservedWord(const std::string& u) {
    static const std::unordered_set<std::string> words = {
        "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN", "BETWEEN", "BREAK",
        "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED", "COALESCE", "COLLATE",
        "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTAINSTABLE", "CONTINUE", "CONVERT", "CREATE",
        "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE",
        "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY", "DESC", "DISK", "DISTINCT", "DISTRIBUTED",
        "DOUBLE", "DROP", "DUMP", "ELSE", "END", "ERRLVL", "ESCAPE", "EXCEPT", "EXEC", "EXECUTE", "EXISTS", "EXIT",
        "EXTERNAL", "FETCH", "FILE", "FILLFACTOR", "FOR", "FOREIGN", "FREETEXT", "FREETEXTTABLE", "FROM", "FULL",
        "FUNCTION", "GOTO", "GRANT", "GROUP", "HAVING", "HOLDLOCK", "IDENTITY", "IDENTITY_INSERT", "IDENTITYCOL", "IF",
        "IN", "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN", "KEY", "KILL", "LEFT", "LIKE", "LINENO",
        "LOAD", "MERGE", "NATIONAL", "NOCHECK", "NONCLUSTERED", "NOT", "NULL", "NULLIF", "OF", "OFF", "OFFSETS", "ON",
        "OPEN", "OPENDATASOURCE", "OPENQUERY", "OPENROWSET", "OPENXML", "OPTION", "OR", "ORDER", "OUTER", "OVER",
        "PERCENT", "PIVOT", "PLAN", "PRECISION", "PRIMARY", "PRINT", "PROC", "PROCEDURE", "PUBLIC", "RAISERROR", "READ",
        "READTEXT", "RECONFIGURE", "REFERENCES", "REPLICATION", "RESTORE", "RESTRICT", "RETURN", "REVERT", "REVOKE",
        "RIGHT", "ROLLBACK", "ROWCOUNT", "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA", "SECURITYAUDIT", "SELECT",
        "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME", "STATISTICS", "SYSTEM_USER", "TABLE", "TABLESAMPLE",
        "TEXTSIZE", "THEN", "TO", "TOP", "TRAN", "TRANSACTION", "TRIGGER", "TRUNCATE", "TRY_CONVERT", "TSEQUAL",
        "UNION", "UNIQUE", "UNPIVOT", "UPDATE", "UPDATETEXT", "USE", "USER", "VALUES", "VARYING", "VIEW", "WAITFOR",
        "WHEN", "WHERE", "WHILE", "WITH", "WRITETEXT"};
    return words.count(u) != 0;
}

namespace {

bool NameStart(unsigned char c) { return isalpha(c) || c == '_' || c == '#' || c >= 0x80; }
bool NamePart(unsigned char c) { return isalnum(c) || c == '_' || c == '#' || c == '@' || c == '$' || c >= 0x80; }

// ASCII upper case, for keyword tests.
std::string Upper(const std::string& s) {
    std::string u = s;
    for (char& c : u) if (c >= 'a' && c <= 'z') c -= 32;
    return u;
}

}  // namespace

// Tokenises a batch.  Strings keep their content with doubled quotes undone; brackets keep
// the name with ]] undone.
std::vector<Token> Tokenize(const std::string& s) {
    std::vector<Token> out;
    size_t i = 0, n = s.size();
    int line = 1;
    auto countLines = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) if (s[k] == '\n') ++line;
    };
    while (i < n) {
        unsigned char c = s[i];
        if (c == '\n') { ++line; ++i; continue; }
        if (isspace(c)) { ++i; continue; }
        if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            int depth = 0;
            size_t start = i;
            while (i < n) {
                if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') { ++depth; i += 2; continue; }
                if (s[i] == '*' && i + 1 < n && s[i + 1] == '/') { i += 2; if (--depth == 0) break; continue; }
                ++i;
            }
            countLines(start, i);
            if (depth != 0) throw SqlError(113, 15, 1, "Missing end comment mark '*/'.", ErrorScope::Batch);
            continue;
        }
        Token t;
        t.begin = i;
        t.line = line;
        if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'')) {
            t.kind = c == '\'' ? Token::String : Token::NString;
            i += c == '\'' ? 1 : 2;
            size_t start = i;
            bool closed = false;
            while (i < n) {
                if (s[i] == '\'') {
                    if (i + 1 < n && s[i + 1] == '\'') { t.text += '\''; i += 2; continue; }
                    closed = true;
                    ++i;
                    break;
                }
                t.text += s[i++];
            }
            countLines(start, i);
            if (!closed)
                throw SqlError(105, 15, 1, "Unclosed quotation mark after the character string '" + t.text + "'.",
                               ErrorScope::Batch);
        } else if (c == '[') {
            t.kind = Token::QuotedName;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == ']') {
                    if (i + 1 < n && s[i + 1] == ']') { t.text += ']'; i += 2; continue; }
                    closed = true;
                    ++i;
                    break;
                }
                t.text += s[i++];
            }
            if (!closed)
                throw SqlError(105, 15, 1, "Unclosed quotation mark after the character string '" + t.text + "'.",
                               ErrorScope::Batch);
        } else if (c == '"') {
            t.kind = Token::QuotedName;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == '"') {
                    if (i + 1 < n && s[i + 1] == '"') { t.text += '"'; i += 2; continue; }
                    closed = true;
                    ++i;
                    break;
                }
                t.text += s[i++];
            }
            if (!closed)
                throw SqlError(105, 15, 1, "Unclosed quotation mark after the character string '" + t.text + "'.",
                               ErrorScope::Batch);
        } else if (c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            t.kind = Token::Binary;
            i += 2;
            while (i < n && isxdigit((unsigned char)s[i])) ++i;
            t.text = s.substr(t.begin, i - t.begin);
        } else if (isdigit(c) || (c == '.' && i + 1 < n && isdigit((unsigned char)s[i + 1]))) {
            t.kind = Token::Integer;
            while (i < n && isdigit((unsigned char)s[i])) ++i;
            if (i < n && s[i] == '.') {
                t.kind = Token::Decimal;
                ++i;
                while (i < n && isdigit((unsigned char)s[i])) ++i;
            }
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                size_t k = i + 1;
                if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
                if (k < n && isdigit((unsigned char)s[k])) {
                    t.kind = Token::Float;
                    i = k;
                    while (i < n && isdigit((unsigned char)s[i])) ++i;
                }
            }
            t.text = s.substr(t.begin, i - t.begin);
        } else if (c == '@') {
            t.kind = Token::Variable;
            ++i;
            if (i < n && s[i] == '@') { t.kind = Token::SysVariable; ++i; }
            while (i < n && NamePart((unsigned char)s[i])) ++i;
            t.text = s.substr(t.begin, i - t.begin);
            t.upper = Upper(t.text);
        } else if (NameStart(c)) {
            t.kind = Token::Name;
            while (i < n && NamePart((unsigned char)s[i])) ++i;
            t.text = s.substr(t.begin, i - t.begin);
            t.upper = Upper(t.text);
            t.reserved = IsReservedWord(t.upper);
        } else {
            t.kind = Token::Symbol;
            static const char* two[] = {"<>", "!=", "<=", ">=", "!<", "!>", "+=", "-=", "*=", "/="};
            bool matched = false;
            for (const char* op : two) {
                if (i + 1 < n && s[i] == op[0] && s[i + 1] == op[1]) { t.text = op; i += 2; matched = true; break; }
            }
            if (!matched) t.text = std::string(1, s[i++]);
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    Token e;
    e.kind = Token::End;
    e.begin = e.end = n;
    e.line = line;
    out.push_back(e);
    return out;
}

}  // namespace standin
