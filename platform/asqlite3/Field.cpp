// The accessors of a source field.  A value is held in its kind (see QueryResult.h);
// each accessor converts from that kind the way the original component did, because
// the table mappings pick their accessor by the target column, not by the source type.
#include <cmath>
#include "QueryResult.h"

namespace {

// The slot of the field's column in the query's current row; NULL when the result has
// no rows.
uint64_t CurrentSlot(const TQueryResult* result, int row, int column) {
    if (!result) throw EDatabaseError("Cannot perform this operation on a closed dataset");
    if (result->rowCount == 0) return TQueryResult::kNull;
    return result->Slot(row, column);
}

bool IsTextKind(TFieldKind kind) {
    return kind == fkText || kind == fkLongText || kind == fkWideText || kind == fkBlob;
}

bool IsDateKind(TFieldKind kind) { return kind == fkDate || kind == fkDateTime || kind == fkTime; }

}  // namespace

// The column's name as the statement gives it.
const AnsiString& TField::FieldName() const { return FQuery->FResult->columns[FIndex].name; }

// The kind its declared type gave the column.
TFieldKind TField::Kind() const { return FQuery->FResult->columns[FIndex].kind; }

// True when the current row stores NULL here (and when the result has no rows).
bool TField::IsNull() const {
    return CurrentSlot(FQuery->FResult.get(), FQuery->FRow, FIndex) == TQueryResult::kNull;
}

// A 32-bit integer.  A floating value is rounded to the nearest integer, halves to the
// even one (and one beyond the 32-bit range is an error, not a wrapped number); a text
// must be an integer; a date is its whole days; a boolean is 0 or 1.
int TField::AsInteger() const {
    const auto* result = FQuery->FResult.get();
    const uint64_t slot = CurrentSlot(result, FQuery->FRow, FIndex);
    if (slot == TQueryResult::kNull) return 0;
    const TFieldKind kind = Kind();
    if (kind == fkInteger) return int(int64_t(slot));
    if (kind == fkBoolean) return int(slot);
    if (kind == fkFloat || IsDateKind(kind)) {
        const double value = SlotDouble(slot);
        const double whole = kind == fkFloat ? std::nearbyint(value) : std::trunc(value);
        if (whole < -2147483648.0 || whole > 2147483647.0)
            throw EConvertError("'" + FloatToStr(value) + "' is not a valid integer value");
        return int(whole);
    }
    return StrToInt(AnsiString(result->arena.Get(slot)));
}

// The text form: an integer's digits, a floating value in the general format, a date
// column's short date, a date-time column's date and (when not midnight) time, a time
// column's long time, "True" or "False" for a boolean, and a text, wide text or blob as
// its stored bytes (a text cut to its declared length).  NULL is the empty text.
AnsiString TField::AsString() const {
    const auto* result = FQuery->FResult.get();
    const uint64_t slot = CurrentSlot(result, FQuery->FRow, FIndex);
    if (slot == TQueryResult::kNull) return {};
    switch (Kind()) {
        case fkInteger: return IntToStr(int64_t(slot));
        case fkFloat: return FloatToStr(SlotDouble(slot));
        case fkDate: return DateToStr(SlotDouble(slot));
        case fkDateTime: return DateTimeToStr(SlotDouble(slot));
        case fkTime: return TimeToStr(SlotDouble(slot));
        case fkBoolean: return slot ? "True" : "False";
        default: return AnsiString(result->arena.Get(slot));
    }
}

// A double: a text is read in the regional number format and must be a number; a date
// is its TDateTime; a boolean 0 or 1.
double TField::AsFloat() const {
    const auto* result = FQuery->FResult.get();
    const uint64_t slot = CurrentSlot(result, FQuery->FRow, FIndex);
    if (slot == TQueryResult::kNull) return 0;
    const TFieldKind kind = Kind();
    if (kind == fkInteger) return double(int64_t(slot));
    if (kind == fkBoolean) return double(slot);
    if (kind == fkFloat || IsDateKind(kind)) return SlotDouble(slot);
    return StrToFloat(AnsiString(result->arena.Get(slot)));
}

// The value in its own kind; the text kinds (blob included) as their bytes.
Variant TField::AsVariant() const {
    const auto* result = FQuery->FResult.get();
    const uint64_t slot = CurrentSlot(result, FQuery->FRow, FIndex);
    if (slot == TQueryResult::kNull) return Variant::null();
    const TFieldKind kind = Kind();
    if (kind == fkInteger) return Variant::fromInt(int64_t(slot));
    if (kind == fkBoolean) return Variant::fromBool(slot != 0);
    if (kind == fkFloat) return Variant::fromFloat(SlotDouble(slot));
    if (IsDateKind(kind)) return Variant::fromDateTime(SlotDouble(slot));
    return Variant::fromString(AnsiString(result->arena.Get(slot)));
}

// A date-time: the date kinds give the value of the source date rule; a text is read
// with the regional date and time formats and must be a date; the number, boolean and
// blob kinds cannot be read as a date-time at all, NULL or not.  NULL is the zero date-time.
TDateTime TField::AsDateTime() const {
    const auto* result = FQuery->FResult.get();
    const uint64_t slot = CurrentSlot(result, FQuery->FRow, FIndex);
    const TFieldKind kind = Kind();
    if (!IsDateKind(kind) && (!IsTextKind(kind) || kind == fkBlob))
        throw EConvertError("Cannot access field '" + FieldName() + "' as type DateTime");
    if (slot == TQueryResult::kNull) return 0;
    if (IsDateKind(kind)) return SlotDouble(slot);
    return StrToDateTime(AnsiString(result->arena.Get(slot)));
}
