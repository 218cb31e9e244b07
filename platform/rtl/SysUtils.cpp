// Placeholder bodies; replaced by the real run-time library.
#include "SysUtils.h"

TFormatSettings FormatSettings;
void LoadRegionalSettings() {}
TFormatSettings CzechFormatSettings() { return TFormatSettings{}; }
AnsiString IntToStr(int64_t value) { return std::to_string(value); }
int StrToInt(const AnsiString&) { return 0; }
bool TryStrToInt(const AnsiString&, int&) { return false; }
AnsiString FloatToStr(double) { return ""; }
double StrToFloat(const AnsiString&) { return 0; }
bool TryStrToFloat(const AnsiString&, double&) { return false; }
bool TryEncodeDate(int, int, int, TDateTime&) { return false; }
bool TryEncodeTime(int, int, int, int, TDateTime&) { return false; }
TDateTime EncodeDate(int, int, int) { return 0; }
void DecodeDate(TDateTime, int&, int&, int&) {}
void DecodeTime(TDateTime, int&, int&, int&, int&) {}
AnsiString DateToStr(TDateTime) { return ""; }
AnsiString TimeToStr(TDateTime) { return ""; }
AnsiString DateTimeToStr(TDateTime) { return ""; }
TDateTime StrToDateTime(const AnsiString&) { return 0; }
AnsiString Trim(const AnsiString& text) { return text; }
AnsiString StringReplaceAll(const AnsiString& text, const AnsiString&, const AnsiString&) { return text; }
AnsiString ExtractFileName(const AnsiString& path) { return path; }
bool FileExists(const AnsiString&) { return false; }
std::u16string AnsiToUtf16(const AnsiString&) { return {}; }
AnsiString Utf16ToAnsi(const std::u16string&) { return {}; }
std::string AnsiToUtf8(const AnsiString& text) { return text; }
AnsiString Utf8ToAnsi(const std::string& text) { return text; }
