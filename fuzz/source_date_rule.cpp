// Fuzz target for the source date rule: any stored text, with any separators, must give
// a value (or, for a date column, a refusal) without crashing, and every value must be
// a date the text forms can write.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include "asqlite3/SourceDateRule.h"

namespace {

// Stops the run when a value is outside the years 1..9999 or not a number at all.
void CheckValue(TDateTime value) {
    if (!std::isfinite(value) || value < -693594 || value > 2958466) std::abort();
    int y, m, d, h, mi, s, ms;
    DecodeDate(value, y, m, d);
    DecodeTime(value, h, mi, s, ms);
    if (ms < 0 || ms > 999 || h > 23) std::abort();
    (void)DateTimeToStr(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the date and time separators, the rest is the text.
    const char dateSeparator = char(data[0]);
    const char timeSeparator = char(data[1]);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    FormatSettings = CzechFormatSettings();
    CheckValue(SourceDateTimeValue(text));
    CheckValue(SourceTimeValue(text, timeSeparator));
    TDateTime date = 0;
    if (TrySourceDateValue(text, dateSeparator, date)) {
        CheckValue(date);
        if (date != std::floor(date)) std::abort();   // a date column has no time of day
    }
    return 0;
}
