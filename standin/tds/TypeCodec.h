// Data types on the wire: reading a parameter's TYPE_INFO and value into an engine Value,
// and choosing and writing the wire form of a result column and its values.
#pragma once
#include "Bytes.h"
#include "standin/engine/Engine.h"

#include <array>
#include <cstdint>
#include <string>

namespace standin::tds {

class CodePage;

enum WireTypeId : uint8_t {
    kNull = 0x1F, kInt1 = 0x30, kBit = 0x32, kInt2 = 0x34, kInt4 = 0x38, kDateTim4 = 0x3A, kFlt4 = 0x3B,
    kMoney = 0x3C, kDateTime = 0x3D, kFlt8 = 0x3E, kMoney4 = 0x7A, kInt8 = 0x7F,
    kGuid = 0x24, kIntN = 0x26, kDecimal = 0x37, kNumeric = 0x3F, kBitN = 0x68, kDecimalN = 0x6A,
    kNumericN = 0x6C, kFltN = 0x6D, kMoneyN = 0x6E, kDateTimeN = 0x6F,
    kDateN = 0x28, kTimeN = 0x29, kDateTime2N = 0x2A, kDateTimeOffsetN = 0x2B,
    kChar = 0x2F, kVarChar = 0x27, kBinary = 0x2D, kVarBinary = 0x25,
    kBigVarBinary = 0xA5, kBigVarChar = 0xA7, kBigBinary = 0xAD, kBigChar = 0xAF, kNVarChar = 0xE7, kNChar = 0xEF,
    kImage = 0x22, kText = 0x23, kNText = 0x63,
};

// A TYPE_INFO as read or as we will write it.
struct WireType {
    uint8_t id = 0;
    uint32_t maxLength = 0;     // bytes
    uint8_t precision = 0, scale = 0;
    std::array<uint8_t, 5> collation{};
    bool plp = false;           // a max type: value in chunks
};

// Reads a TYPE_INFO; throws UnsupportedType for a type we cannot read.
WireType ReadTypeInfo(ByteReader& r, int ordinal, const std::string& paramName);
// Reads the value that follows a parameter's TYPE_INFO.
Value ReadValue(ByteReader& r, const WireType& wire, const CodePage& serverCodePage);

// Days between 0001-01-01 and 1900-01-01: the epoch of date and datetime2 against ours.
constexpr int32_t kDaysTo1900 = 693595;

// The wire form of one result column: the engine's type, widened where the values need
// it (a character column whose values are longer than it says becomes long enough).
WireType ResultWireType(const Column& column, const ResultSet& rows, size_t index, const CodePage& codePage,
                        const std::array<uint8_t, 5>& collation);
// Appends TYPE_INFO for a result column (and the table name part of text types).
void WriteTypeInfo(ByteWriter& w, const WireType& t);
// The bytes a NULL of this wire type takes in a ROW (what a null bitmap saves).
size_t NullMarkerSize(const WireType& t);
// Appends one value in the column's wire form; `scratch` is reused for conversions.
void WriteValue(ByteWriter& w, const WireType& t, const Value& v, const CodePage& codePage, std::string& scratch);

}  // namespace standin::tds
