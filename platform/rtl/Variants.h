// A value in its own kind, as AsVariant gives it and as a parameter carries it.
#pragma once
#include "SysUtils.h"

struct Variant {
    enum Kind { Null, Integer, Float, String, DateTime, Boolean };
    Kind kind = Null;
    int64_t i = 0;       // Integer, Boolean
    double d = 0;        // Float, DateTime
    AnsiString s;        // String (ANSI code page)

    static Variant null() { return {}; }
    static Variant fromInt(int64_t v) { Variant x; x.kind = Integer; x.i = v; return x; }
    static Variant fromFloat(double v) { Variant x; x.kind = Float; x.d = v; return x; }
    static Variant fromString(AnsiString v) { Variant x; x.kind = String; x.s = std::move(v); return x; }
    static Variant fromDateTime(TDateTime v) { Variant x; x.kind = DateTime; x.d = v; return x; }
    static Variant fromBool(bool v) { Variant x; x.kind = Boolean; x.i = v; return x; }
    bool isNull() const { return kind == Null; }
};
