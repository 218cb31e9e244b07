// Writing outside names into T-SQL text so that they stay names: a delimited name in
// square brackets, and a string literal in single quotes.
#pragma once
#include "platform/rtl/SysUtils.h"

// Answers name as a delimited identifier: [name] with every "]" inside doubled.
inline AnsiString DelimitedName(const AnsiString& name) {
    AnsiString out = "[";
    for (char c : name) {
        out += c;
        if (c == ']') out += ']';
    }
    out += ']';
    return out;
}

// Answers text as a string literal: 'text' with every single quote inside doubled.
inline AnsiString StringLiteral(const AnsiString& text) {
    AnsiString out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}
