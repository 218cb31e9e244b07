// The run-time library the system's code is written against: 8-bit text, the error
// classes, regional settings, and the number and date text forms.  Thin, and shaped
// like the library the program was first written for.
#pragma once
#include <cstdint>
#include <exception>
#include <string>

// Text inside the system: bytes in the process's ANSI code page (FormatSettings.AnsiCodePage).
using AnsiString = std::string;
// Days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;

// The base class of every error the system and its platform layers raise as an object.
// ClassName() is what the error log and the filter conversion show before the message.
class Exception : public std::exception {
public:
    explicit Exception(AnsiString message) : FMessage(std::move(message)) {}
    ~Exception() override = default;
    const AnsiString& Message() const noexcept { return FMessage; }
    virtual const char* ClassName() const noexcept { return "Exception"; }
    const char* what() const noexcept override { return FMessage.c_str(); }

protected:
    AnsiString FMessage;
};

#define RTL_DECLARE_EXCEPTION(Name, Base)                                          \
    class Name : public Base {                                                     \
    public:                                                                        \
        using Base::Base;                                                          \
        const char* ClassName() const noexcept override { return #Name; }          \
    }

RTL_DECLARE_EXCEPTION(EConvertError, Exception);    // text that is not a number or date
RTL_DECLARE_EXCEPTION(EDatabaseError, Exception);   // data-access errors raised by our layers
RTL_DECLARE_EXCEPTION(EListError, Exception);       // index out of bounds

// File errors carry the operating-system style code of the filter conversion's table.
class EInOutError : public Exception {
public:
    EInOutError(AnsiString message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
    const char* ClassName() const noexcept override { return "EInOutError"; }
    int ErrorCode;
};

// Regional settings of the process.  LoadRegionalSettings() fills them from the locale's
// region (Windows defaults from a small built-in table; Czech for C/POSIX/unknown).
struct TFormatSettings {
    char DecimalSeparator = ',';
    char DateSeparator = '.';
    char TimeSeparator = ':';
    AnsiString ShortDateFormat = "d.M.yyyy";
    AnsiString LongTimeFormat = "H:mm:ss";
    int AnsiCodePage = 1250;
};
extern TFormatSettings FormatSettings;
void LoadRegionalSettings();
TFormatSettings CzechFormatSettings();

// Numbers as text.
AnsiString IntToStr(int64_t value);
int StrToInt(const AnsiString& text);                 // EConvertError "'%s' is not a valid integer value"
bool TryStrToInt(const AnsiString& text, int& value);
AnsiString FloatToStr(double value);                  // general format, 15 significant digits, DecimalSeparator
double StrToFloat(const AnsiString& text);            // EConvertError "'%s' is not a valid floating point value"
bool TryStrToFloat(const AnsiString& text, double& value);

// Dates and times.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value);
TDateTime EncodeDate(int year, int month, int day);   // EConvertError on an invalid date
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);
AnsiString DateToStr(TDateTime value);                // ShortDateFormat
AnsiString TimeToStr(TDateTime value);                // LongTimeFormat
AnsiString DateTimeToStr(TDateTime value);            // date, plus " " and the time when it is not midnight
TDateTime StrToDateTime(const AnsiString& text);      // EConvertError "'%s' is not a valid date and time"

// Text helpers.
AnsiString Trim(const AnsiString& text);              // drops leading and trailing characters <= ' '
AnsiString StringReplaceAll(const AnsiString& text, const AnsiString& from, const AnsiString& to);
AnsiString ExtractFileName(const AnsiString& path);
bool FileExists(const AnsiString& path);

// The ANSI code page and UTF-16 / UTF-8.
std::u16string AnsiToUtf16(const AnsiString& text);
AnsiString Utf16ToAnsi(const std::u16string& text);   // characters without a code point become '?'
std::string AnsiToUtf8(const AnsiString& text);
AnsiString Utf8ToAnsi(const std::string& text);
