// Splits a T-SQL batch into tokens: names (plain, [bracketed], "quoted"), strings ('..', N'..'),
// numbers, @variables, operators; comments and blanks are skipped, lines counted.
#pragma once
#include <string>
#include <vector>

namespace standin {

struct Token {
    enum Kind { Name, QuotedName, String, NString, Integer, Decimal, Float, Binary, Variable, SysVariable, Symbol, End };
    Kind kind = End;
    std::string text;    // names and strings decoded; symbols and numbers as written
    std::string upper;   // plain names upper-cased (ASCII), for keyword tests
    bool reserved = false;
    size_t begin = 0, end = 0;   // byte offsets in the batch
    int line = 1;
};

// Tokenises the whole batch; an unterminated string or bracket is error 105 / 102.
std::vector<Token> Tokenize(const std::string& sql);
bool IsReservedWord(const std::string& upper);

}  // namespace standin
