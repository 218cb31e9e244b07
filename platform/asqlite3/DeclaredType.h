// How the reader types a column from the type written in the table's definition.
#pragma once
#include "ASQLite3.h"

struct TColumnType {
    TFieldKind kind;
    int cutLength;   // bytes kept of a text-kind value; -1 keeps all
};

// The kind and cut length of a declared type (nullptr or empty for a column without
// one); letter case and blanks inside the type are not significant.
TColumnType ColumnTypeOf(const char* declared);
