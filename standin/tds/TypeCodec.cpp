#include "TypeCodec.h"

#include "Collation.h"
#include "Requests.h"
#include "Unicode.h"

#include <cmath>
#include <cstdio>

namespace standin::tds {

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

/* The bytes a decimal of this precision takes after its sign byte. */
uint8_t DecimalBytes(int precision) {
    return precision <= 9 ? 4 : precision <= 19 ? 8 : precision <= 28 ? 12 : 16;
}

/* The bytes the time part of a datetime2 of this scale takes. */
size_t TimeBytes(int scale) { return scale <= 2 ? 3 : scale <= 4 ? 4 : 5; }

/* A non-NULL value of the given engine type. */
Value Typed(SqlType type, int length = 0, int precision = 0, int scale = 0) {
    Value v;
    v.null = false;
    v.type.type = type;
    v.type.length = length;
    v.type.precision = precision;
    v.type.scale = scale;
    return v;
}

/* The wire types whose values are text with a collation. */
bool IsCharType(uint8_t id) {
    return id == kBigVarChar || id == kBigChar || id == kNVarChar || id == kNChar || id == kText || id == kNText;
}

/* The code page to decode a client's varchar value with: its collation's, else ours. */
const CodePage& CodePageFor(const WireType& wire, const CodePage& serverCodePage) {
    int number = CodePageOfCollation(wire.collation.data());
    if (number == 0 || number == serverCodePage.Number()) return serverCodePage;
    auto page = CodePage::Get(number);
    if (!page) return serverCodePage;
    static thread_local std::shared_ptr<const CodePage> keep;   // keeps the page alive for the caller
    keep = page;
    return *keep;
}

/* Reads a PLP value: total length (all ones is NULL), then chunks up to a zero chunk.  The
** chunks are copied out of the message, so their sum is bounded by the message size. */
bool ReadPlp(ByteReader& r, std::string& out) {
    uint64_t total = r.U64();
    if (total == ~0ull) return false;
    for (;;) {
        uint32_t chunk = r.U32();
        if (chunk == 0) break;
        out.append(reinterpret_cast<const char*>(r.Take(chunk)), chunk);
    }
    return true;
}

/* Turns 100 ns units since midnight into "hh:mm:ss.fffffff" (a time parameter: the engine
** has no time type and converts text as SQL Server would). */
std::string TimeText(int64_t ticks, int scale) {
    char buf[40];
    int64_t seconds = ticks / kTicksPerSecond;
    snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", (long long)(seconds / 3600), (long long)(seconds / 60 % 60),
             (long long)(seconds % 60));
    std::string s = buf;
    if (scale > 0) {
        snprintf(buf, sizeof buf, ".%07lld", (long long)(ticks % kTicksPerSecond));
        s += std::string(buf, 1 + scale);
    }
    return s;
}

}  // namespace

/* Reads a parameter's TYPE_INFO; a type outside what SQL Server's clients send for plain
** values (UDT, XML, sql_variant, TVP) is reported as unsupported. */
WireType ReadTypeInfo(ByteReader& r, int ordinal, const std::string& paramName) {
    WireType t;
    t.id = r.U8();
    switch (t.id) {
    case kNull: t.maxLength = 0; break;
    case kInt1: case kBit: t.maxLength = 1; break;
    case kInt2: t.maxLength = 2; break;
    case kInt4: case kDateTim4: case kFlt4: case kMoney4: t.maxLength = 4; break;
    case kMoney: case kDateTime: case kFlt8: case kInt8: t.maxLength = 8; break;
    case kIntN: case kBitN: case kFltN: case kMoneyN: case kDateTimeN: case kGuid:
    case kChar: case kVarChar: case kBinary: case kVarBinary:
        t.maxLength = r.U8();
        break;
    case kDecimal: case kNumeric: case kDecimalN: case kNumericN:
        t.maxLength = r.U8();
        t.precision = r.U8();
        t.scale = r.U8();
        if (t.precision < 1 || t.precision > 38 || t.scale > t.precision) throw ProtocolError("bad decimal precision or scale");
        break;
    case kDateN: break;
    case kTimeN: case kDateTime2N: case kDateTimeOffsetN:
        t.scale = r.U8();
        if (t.scale > 7) throw ProtocolError("bad time scale");
        break;
    case kBigVarBinary: case kBigBinary:
        t.maxLength = r.U16();
        t.plp = t.maxLength == 0xFFFF && t.id == kBigVarBinary;
        break;
    case kBigVarChar: case kBigChar: case kNVarChar: case kNChar:
        t.maxLength = r.U16();
        for (auto& b : t.collation) b = r.U8();
        t.plp = t.maxLength == 0xFFFF && (t.id == kBigVarChar || t.id == kNVarChar);
        break;
    case kText: case kNText: case kImage:
        t.maxLength = r.U32();
        if (t.id != kImage)
            for (auto& b : t.collation) b = r.U8();
        break;
    default:
        throw UnsupportedType(ordinal, paramName, t.id);
    }
    return t;
}

/* Reads a value in the form its TYPE_INFO announced and gives it the engine type that
** SQL Server would give the parameter. */
Value ReadValue(ByteReader& r, const WireType& t, const CodePage& serverCodePage) {
    auto sized = [&](size_t len, std::initializer_list<size_t> allowed) {
        for (size_t a : allowed)
            if (a == len) return;
        throw ProtocolError("value length does not fit its type");
    };
    Value v;
    switch (t.id) {
    case kNull:
        v = Typed(SqlType::Int);
        v.null = true;
        return v;
    case kInt1: v = Typed(SqlType::TinyInt); v.i = r.U8(); return v;
    case kBit: v = Typed(SqlType::Bit); v.i = r.U8() != 0; return v;
    case kInt2: v = Typed(SqlType::SmallInt); v.i = int16_t(r.U16()); return v;
    case kInt4: v = Typed(SqlType::Int); v.i = int32_t(r.U32()); return v;
    case kInt8: v = Typed(SqlType::BigInt); v.i = int64_t(r.U64()); return v;
    case kFlt4: { v = Typed(SqlType::Real); uint32_t b = r.U32(); float f; memcpy(&f, &b, 4); v.f = f; return v; }
    case kFlt8: { v = Typed(SqlType::Float); uint64_t b = r.U64(); memcpy(&v.f, &b, 8); return v; }
    case kMoney4: v = Typed(SqlType::SmallMoney); v.i = int32_t(r.U32()); return v;
    case kMoney: { v = Typed(SqlType::Money); uint64_t hi = r.U32(); uint64_t lo = r.U32(); v.i = int64_t(hi << 32 | lo); return v; }
    case kDateTim4: v = Typed(SqlType::SmallDateTime); v.dt.days = r.U16(); v.dt.ticks = int64_t(r.U16()) * 60 * kTicksPerSecond; return v;
    case kDateTime: {
        v = Typed(SqlType::DateTime);
        v.dt.days = int32_t(r.U32());
        uint32_t t300 = r.U32();
        if (t300 >= 25920000) throw ProtocolError("datetime time out of range");
        v.dt.ticks = (int64_t(t300) * 100000 + 1) / 3;
        return v;
    }
    case kIntN: {
        static const SqlType kinds[] = {SqlType::TinyInt, SqlType::SmallInt, SqlType::Int, SqlType::BigInt};
        sized(t.maxLength, {1, 2, 4, 8});
        v = Typed(kinds[t.maxLength == 1 ? 0 : t.maxLength == 2 ? 1 : t.maxLength == 4 ? 2 : 3]);
        size_t len = r.U8();
        if (len == 0) { v.null = true; return v; }
        sized(len, {1, 2, 4, 8});
        uint64_t raw = r.UN(len);
        v.i = len == 1 ? int64_t(raw) : len == 2 ? int16_t(raw) : len == 4 ? int32_t(raw) : int64_t(raw);
        return v;
    }
    case kBitN: {
        v = Typed(SqlType::Bit);
        size_t len = r.U8();
        if (len == 0) { v.null = true; return v; }
        sized(len, {1});
        v.i = r.U8() != 0;
        return v;
    }
    case kFltN: {
        v = Typed(t.maxLength == 4 ? SqlType::Real : SqlType::Float);
        size_t len = r.U8();
        if (len == 0) { v.null = true; return v; }
        sized(len, {4, 8});
        if (len == 4) { uint32_t b = r.U32(); float f; memcpy(&f, &b, 4); v.f = f; }
        else { uint64_t b = r.U64(); memcpy(&v.f, &b, 8); }
        return v;
    }
    case kMoneyN: {
        v = Typed(t.maxLength == 4 ? SqlType::SmallMoney : SqlType::Money);
        size_t len = r.U8();
        if (len == 0) { v.null = true; return v; }
        sized(len, {4, 8});
        if (len == 4) v.i = int32_t(r.U32());
        else { uint64_t hi = r.U32(); uint64_t lo = r.U32(); v.i = int64_t(hi << 32 | lo); }
        return v;
    }
    case kDateTimeN: {
        v = Typed(t.maxLength == 4 ? SqlType::SmallDateTime : SqlType::DateTime);
        size_t len = r.U8();
        if (len == 0) { v.null = true; return v; }
        sized(len, {4, 8});
        if (len == 4) {
            v.dt.days = r.U16();
            uint16_t minutes = r.U16();
            if (minutes >= 1440) throw ProtocolError("smalldatetime time out of range");
            v.dt.ticks = int64_t(minutes) * 60 * kTicksPerSecond;
        } else {
            v.dt.days = int32_t(r.U32());
            uint32_t t300 = r.U32();
            if (t300 >= 25920000) throw ProtocolError("datetime time out of range");
            v.dt.ticks = (int64_t(t300) * 100000 + 1) / 3;
        }
        return v;
    }
    case kGuid: {
        v = Typed(SqlType::Char, 36);
        size_t len = r.U8();
        if (len == 0) { v.null = true; return v; }
        sized(len, {16});
        const uint8_t* g = r.Take(16);
        char buf[40];
        snprintf(buf, sizeof buf, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", g[3], g[2], g[1],
                 g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
        v.s = buf;
        return v;
    }
    case kDecimal: case kNumeric: case kDecimalN: case kNumericN: {
        v = Typed(SqlType::Decimal, 0, t.precision, t.scale);
        size_t len = r.U8();
        if (len == 0) { v.null = true; return v; }
        if (len < 2 || len > 17) throw ProtocolError("bad decimal length");
        uint8_t sign = r.U8();
        unsigned __int128 magnitude = 0;
        const uint8_t* b = r.Take(len - 1);
        for (size_t i = len - 1; i-- > 0;) magnitude = magnitude << 8 | b[i];
        if (magnitude >> 127) throw ProtocolError("decimal out of range");
        v.dec = sign ? __int128(magnitude) : -__int128(magnitude);
        return v;
    }
    case kDateN: {
        v = Typed(SqlType::Date);
        size_t len = r.U8();
        if (len == 0) { v.null = true; return v; }
        sized(len, {3});
        v.dt.days = int32_t(r.UN(3)) - kDaysTo1900;
        return v;
    }
    case kTimeN: case kDateTime2N: case kDateTimeOffsetN: {
        size_t len = r.U8();
        size_t timeLen = TimeBytes(t.scale);
        size_t want = timeLen + (t.id == kTimeN ? 0 : 3) + (t.id == kDateTimeOffsetN ? 2 : 0);
        if (t.id == kTimeN) v = Typed(SqlType::VarChar, 16);
        else v = Typed(SqlType::DateTime2, 0, 27, t.scale);
        if (len == 0) { v.null = true; return v; }
        sized(len, {want});
        int64_t ticks = int64_t(r.UN(timeLen)) * kPow10[7 - t.scale];
        if (ticks >= kTicksPerDay) throw ProtocolError("time of day out of range");
        if (t.id == kTimeN) { v.s = TimeText(ticks, t.scale); return v; }
        int32_t days = int32_t(r.UN(3)) - kDaysTo1900;
        if (t.id == kDateTimeOffsetN) {   // stored as UTC; SQL Server converts to the local time of the offset
            int16_t offset = int16_t(r.U16());
            ticks += int64_t(offset) * 60 * kTicksPerSecond;
            while (ticks < 0) { ticks += kTicksPerDay; --days; }
            while (ticks >= kTicksPerDay) { ticks -= kTicksPerDay; ++days; }
        }
        v.dt.days = days;
        v.dt.ticks = ticks;
        return v;
    }
    case kBigVarChar: case kBigChar: case kNVarChar: case kNChar: case kText: case kNText:
    case kBigVarBinary: case kBigBinary: case kImage: case kChar: case kVarChar: case kBinary: case kVarBinary: {
        bool wide = t.id == kNVarChar || t.id == kNChar || t.id == kNText;
        SqlType type;
        switch (t.id) {
        case kBigVarChar: case kVarChar: type = SqlType::VarChar; break;
        case kBigChar: case kChar: type = SqlType::Char; break;
        case kNVarChar: type = SqlType::NVarChar; break;
        case kNChar: type = SqlType::NChar; break;
        case kText: type = SqlType::Text; break;
        case kNText: type = SqlType::NText; break;
        case kBigBinary: case kBinary: type = SqlType::Binary; break;
        default: type = SqlType::VarBinary; break;
        }
        int length = t.plp || t.id == kText || t.id == kNText || t.id == kImage ? -1
                     : wide ? int(t.maxLength / 2) : int(t.maxLength);
        v = Typed(type, length);
        std::string raw;
        bool present;
        if (t.plp) {
            present = ReadPlp(r, raw);
        } else if (t.id == kText || t.id == kNText || t.id == kImage) {
            uint32_t len = r.U32();
            present = len != 0xFFFFFFFF;
            if (present) raw.assign(reinterpret_cast<const char*>(r.Take(len)), len);
        } else if (t.id == kChar || t.id == kVarChar || t.id == kBinary || t.id == kVarBinary) {
            size_t len = r.U8();
            present = len != 0;
            raw.assign(reinterpret_cast<const char*>(r.Take(len)), len);
        } else {
            uint16_t len = r.U16();
            present = len != 0xFFFF;
            if (present) raw.assign(reinterpret_cast<const char*>(r.Take(len)), len);
        }
        if (!present) { v.null = true; return v; }
        if (wide) Utf16ToUtf8(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), v.s);
        else if (IsCharType(t.id) || t.id == kChar || t.id == kVarChar)
            (t.id == kChar || t.id == kVarChar ? serverCodePage : CodePageFor(t, serverCodePage))
                .Decode(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), v.s);
        else v.s = std::move(raw);
        return v;
    }
    default:
        throw ProtocolError("unknown type");
    }
}

namespace {

/* The longest value of a character or binary column in wire bytes, so that the announced
** length never lies about the data. */
size_t LongestValue(const ResultSet& rows, size_t index, SqlType type) {
    size_t longest = 0;
    for (const auto& row : rows.rows) {
        if (index >= row.size() || row[index].null) continue;
        const std::string& s = row[index].s;
        size_t n;
        if (type == SqlType::NChar || type == SqlType::NVarChar) n = 2 * Utf16Units(s);
        else if (type == SqlType::Char || type == SqlType::VarChar) {
            n = 0;
            for (size_t i = 0; i < s.size();) { NextCodePoint(s, i); ++n; }
        } else n = s.size();
        if (n > longest) longest = n;
    }
    return longest;
}

/* The value as an integer, whatever numeric kind it is (floats and decimals truncate). */
int64_t AsInteger(const Value& v) {
    switch (v.type.type) {
    case SqlType::Real: case SqlType::Float: return int64_t(v.f);
    case SqlType::Decimal: {
        __int128 d = v.dec;
        for (int i = 0; i < v.type.scale; ++i) d /= 10;
        return int64_t(d);
    }
    default: return v.i;
    }
}

/* The value as a double, whatever numeric kind it is. */
double AsDouble(const Value& v) {
    switch (v.type.type) {
    case SqlType::Real: case SqlType::Float: return v.f;
    case SqlType::Decimal: return double(v.dec) / std::pow(10.0, v.type.scale);
    case SqlType::Money: case SqlType::SmallMoney: return double(v.i) / 10000.0;
    default: return double(v.i);
    }
}

/* The value as units of 1/10000 (money), whatever numeric kind the engine gave. */
int64_t AsMoney(const Value& v) {
    switch (v.type.type) {
    case SqlType::Money: case SqlType::SmallMoney: return v.i;
    case SqlType::Real: case SqlType::Float: return int64_t(std::llround(v.f * 10000.0));
    case SqlType::Decimal: {
        __int128 d = v.dec;
        int s = v.type.scale;
        for (; s < 4; ++s) d *= 10;
        for (; s > 4; --s) d /= 10;
        return int64_t(d);
    }
    default: return v.i * 10000;
    }
}

/* The value as unscaled digits at `scale`, rounding half away from zero when shortening. */
__int128 AsDecimal(const Value& v, int scale) {
    __int128 d;
    int s;
    switch (v.type.type) {
    case SqlType::Decimal: d = v.dec; s = v.type.scale; break;
    case SqlType::Money: case SqlType::SmallMoney: d = v.i; s = 4; break;
    case SqlType::Real: case SqlType::Float: {
        double scaled = v.f * std::pow(10.0, scale);
        return __int128(std::llround(scaled));
    }
    default: d = v.i; s = 0; break;
    }
    for (; s < scale; ++s) d *= 10;
    for (; s > scale; --s) d = (d + (d < 0 ? -5 : 5)) / 10;
    return d;
}

}  // namespace

/* Chooses the wire form of a result column from the engine's type. */
WireType ResultWireType(const Column& column, const ResultSet& rows, size_t index, const CodePage& codePage,
                        const std::array<uint8_t, 5>& collation) {
    (void)codePage;
    WireType t;
    const TypeInfo& type = column.type;
    auto sizedText = [&](uint8_t fixedId, uint8_t varId, bool fixed, int unit) {
        t.collation = collation;
        if (type.length < 0) { t.id = varId; t.plp = true; t.maxLength = 0xFFFF; return; }
        size_t bytes = std::max<size_t>(size_t(type.length) * unit, LongestValue(rows, index, type.type));
        if (bytes == 0) bytes = unit;
        if (bytes > 8000) { t.id = varId; t.plp = true; t.maxLength = 0xFFFF; return; }
        t.id = fixed ? fixedId : varId;
        t.maxLength = uint32_t(bytes);
    };
    switch (type.type) {
    case SqlType::Bit: t.id = kBitN; t.maxLength = 1; break;
    case SqlType::TinyInt: t.id = kIntN; t.maxLength = 1; break;
    case SqlType::SmallInt: t.id = kIntN; t.maxLength = 2; break;
    case SqlType::Int: t.id = kIntN; t.maxLength = 4; break;
    case SqlType::BigInt: t.id = kIntN; t.maxLength = 8; break;
    case SqlType::Real: t.id = kFltN; t.maxLength = 4; break;
    case SqlType::Float: t.id = kFltN; t.maxLength = 8; break;
    case SqlType::SmallMoney: t.id = kMoneyN; t.maxLength = 4; break;
    case SqlType::Money: t.id = kMoneyN; t.maxLength = 8; break;
    case SqlType::Decimal:
        t.id = kDecimalN;
        t.precision = uint8_t(type.precision >= 1 && type.precision <= 38 ? type.precision : 18);
        t.scale = uint8_t(type.scale >= 0 && type.scale <= t.precision ? type.scale : 0);
        t.maxLength = 1u + DecimalBytes(t.precision);
        break;
    case SqlType::SmallDateTime: t.id = kDateTimeN; t.maxLength = 4; break;
    case SqlType::DateTime: t.id = kDateTimeN; t.maxLength = 8; break;
    case SqlType::Date: t.id = kDateN; t.maxLength = 3; break;
    case SqlType::DateTime2:
        t.id = kDateTime2N;
        t.scale = uint8_t(type.scale >= 0 && type.scale <= 7 ? type.scale : 7);
        t.maxLength = uint32_t(TimeBytes(t.scale) + 3);
        break;
    case SqlType::Char: sizedText(kBigChar, kBigVarChar, true, 1); break;
    case SqlType::VarChar: sizedText(kBigChar, kBigVarChar, false, 1); break;
    case SqlType::NChar: sizedText(kNChar, kNVarChar, true, 2); break;
    case SqlType::NVarChar: sizedText(kNChar, kNVarChar, false, 2); break;
    case SqlType::Text: t.id = kText; t.maxLength = 0x7FFFFFFF; t.collation = collation; break;
    case SqlType::NText: t.id = kNText; t.maxLength = 0x7FFFFFFE; t.collation = collation; break;
    case SqlType::Binary: sizedText(kBigBinary, kBigVarBinary, true, 1); break;
    case SqlType::VarBinary: sizedText(kBigBinary, kBigVarBinary, false, 1); break;
    }
    return t;
}

/* TYPE_INFO of a result column: the type byte, then its length, precision and collation. */
void WriteTypeInfo(ByteWriter& w, const WireType& t) {
    w.U8(t.id);
    switch (t.id) {
    case kDecimalN: case kNumericN:
        w.U8(uint8_t(t.maxLength)); w.U8(t.precision); w.U8(t.scale);
        break;
    case kDateN: break;
    case kDateTime2N: w.U8(t.scale); break;
    case kBigVarChar: case kBigChar: case kNVarChar: case kNChar:
        w.U16(t.plp ? 0xFFFF : uint16_t(t.maxLength));
        w.Bytes(t.collation.data(), 5);
        break;
    case kBigVarBinary: case kBigBinary:
        w.U16(t.plp ? 0xFFFF : uint16_t(t.maxLength));
        break;
    case kText: case kNText:
        w.U32(t.maxLength);
        w.Bytes(t.collation.data(), 5);
        w.U8(0);   // no table name parts
        break;
    default:
        w.U8(uint8_t(t.maxLength));
        break;
    }
}

size_t NullMarkerSize(const WireType& t) {
    if (t.plp) return 8;
    switch (t.id) {
    case kBigVarChar: case kBigChar: case kNVarChar: case kNChar: case kBigVarBinary: case kBigBinary: return 2;
    default: return 1;
    }
}

/* Writes one value.  Numbers are taken from whatever numeric kind the engine gave, so a
** column type and its values never disagree on the wire. */
void WriteValue(ByteWriter& w, const WireType& t, const Value& v, const CodePage& codePage, std::string& scratch) {
    bool textual = t.id == kBigVarChar || t.id == kBigChar || t.id == kNVarChar || t.id == kNChar ||
                   t.id == kBigVarBinary || t.id == kBigBinary;
    if (v.null) {
        if (t.plp) w.U64(~0ull);
        else if (textual) w.U16(0xFFFF);
        else w.U8(0);   // the length byte of the nullable types, and the text pointer of text types
        return;
    }
    switch (t.id) {
    case kBitN: w.U8(1); w.U8(AsInteger(v) != 0); return;
    case kIntN: w.U8(uint8_t(t.maxLength)); w.UN(uint64_t(AsInteger(v)), t.maxLength); return;
    case kFltN:
        w.U8(uint8_t(t.maxLength));
        if (t.maxLength == 4) { float f = float(AsDouble(v)); uint32_t b; memcpy(&b, &f, 4); w.U32(b); }
        else { double d = AsDouble(v); uint64_t b; memcpy(&b, &d, 8); w.U64(b); }
        return;
    case kMoneyN: {
        int64_t m = AsMoney(v);
        w.U8(uint8_t(t.maxLength));
        if (t.maxLength == 4) w.U32(uint32_t(int32_t(m)));
        else { w.U32(uint32_t(uint64_t(m) >> 32)); w.U32(uint32_t(m)); }
        return;
    }
    case kDecimalN: case kNumericN: {
        __int128 d = AsDecimal(v, t.scale);
        unsigned __int128 magnitude = d < 0 ? (unsigned __int128)(-d) : (unsigned __int128)d;
        w.U8(uint8_t(t.maxLength));
        w.U8(d < 0 ? 0 : 1);
        for (uint32_t i = 0; i + 1 < t.maxLength; ++i) w.U8(uint8_t(magnitude >> (8 * i)));
        return;
    }
    case kDateTimeN: {
        int32_t days = v.dt.days;
        if (t.maxLength == 4) {
            int64_t minutes = (v.dt.ticks + 30 * kTicksPerSecond) / (60 * kTicksPerSecond);
            if (minutes >= 1440) { minutes -= 1440; ++days; }
            w.U8(4); w.U16(uint16_t(days)); w.U16(uint16_t(minutes));
        } else {
            int64_t t300 = (v.dt.ticks * 3 + 50000) / 100000;
            if (t300 >= 25920000) { t300 -= 25920000; ++days; }
            w.U8(8); w.U32(uint32_t(days)); w.U32(uint32_t(t300));
        }
        return;
    }
    case kDateN: w.U8(3); w.UN(uint64_t(v.dt.days + kDaysTo1900), 3); return;
    case kDateTime2N: {
        int64_t unit = kPow10[7 - t.scale];
        int64_t units = (v.dt.ticks + unit / 2) / unit;
        int32_t days = v.dt.days;
        if (units * unit >= kTicksPerDay) { units = 0; ++days; }
        size_t timeLen = TimeBytes(t.scale);
        w.U8(uint8_t(timeLen + 3));
        w.UN(uint64_t(units), timeLen);
        w.UN(uint64_t(days + kDaysTo1900), 3);
        return;
    }
    default: break;
    }
    // Character and binary kinds.
    const std::string* bytes = &v.s;
    scratch.clear();
    if (t.id == kNVarChar || t.id == kNChar || t.id == kNText) {
        Utf8ToUtf16(v.s, scratch);
        bytes = &scratch;
    } else if (t.id == kBigVarChar || t.id == kBigChar || t.id == kText) {
        codePage.Encode(v.s, scratch);
        bytes = &scratch;
    }
    if (t.plp) {
        w.U64(bytes->size());
        if (!bytes->empty()) { w.U32(uint32_t(bytes->size())); w.Bytes(*bytes); }
        w.U32(0);
    } else if (t.id == kText || t.id == kNText) {
        static const char kTextPointer[16] = {1};
        w.U8(16);
        w.Bytes(kTextPointer, 16);
        w.U64(0);   // timestamp
        w.U32(uint32_t(bytes->size()));
        w.Bytes(*bytes);
    } else {
        size_t n = std::min<size_t>(bytes->size(), t.maxLength);
        w.U16(uint16_t(n));
        w.Bytes(bytes->data(), n);
    }
}

}  // namespace standin::tds
