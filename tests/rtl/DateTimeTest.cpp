// Dates and times: day numbers, splitting into parts, and the regional text forms.
#include <gtest/gtest.h>
#include "rtl/SysUtils.h"

namespace {

class DateTimeText : public ::testing::Test {
protected:
    void SetUp() override { saved = FormatSettings; FormatSettings = CzechFormatSettings(); }
    void TearDown() override { FormatSettings = saved; }
    TFormatSettings saved;
};

// A date and time of day joined as the original platform joins them.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    TDateTime date, time;
    EXPECT_TRUE(TryEncodeDate(y, mo, d, date));
    EXPECT_TRUE(TryEncodeTime(h, mi, s, ms, time));
    return date >= 0 ? date + time : date - time;
}

// "yyyy-mm-dd hh:nn:ss.zzz" of a value, from DecodeDate and DecodeTime.
std::string Parts(TDateTime value) {
    int y, mo, d, h, mi, s, ms;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, s, ms);
    char text[40];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
    return text;
}

TEST_F(DateTimeText, DayNumbersCountFrom30December1899) {
    const struct { int y, m, d; double serial; } cases[] = {
        {1899, 12, 30, 0}, {1900, 1, 1, 2}, {2000, 1, 1, 36526}, {2010, 3, 15, 40252},
        {1800, 1, 1, -36522}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {2000, 2, 29, 36585},
    };
    for (const auto& c : cases) {
        TDateTime value = -1;
        ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, value)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(value, c.serial);
        int y, m, d;
        DecodeDate(value, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
}

TEST_F(DateTimeText, InvalidDatesAndTimesAreRefused) {
    const struct { int y, m, d; } dates[] = {
        {2010, 2, 29}, {1900, 2, 29}, {2010, 4, 31}, {2010, 13, 1}, {2010, 0, 1}, {2010, 1, 0},
        {0, 1, 1}, {10000, 1, 1}, {-5, 1, 1},
    };
    for (const auto& c : dates) {
        TDateTime value = 7;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, value)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(value, 7);
    }
    EXPECT_THROW(EncodeDate(2010, 2, 30), EConvertError);
    const struct { int h, m, s, ms; } times[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& c : times) {
        TDateTime value = 7;
        EXPECT_FALSE(TryEncodeTime(c.h, c.m, c.s, c.ms, value));
    }
}

TEST_F(DateTimeText, DecodingRoundsToTheMillisecond) {
    EXPECT_EQ(Parts(At(2010, 3, 15, 14, 30, 5, 250)), "2010-03-15 14:30:05.250");
    EXPECT_EQ(Parts(At(2010, 3, 15, 0, 0, 0, 500)), "2010-03-15 00:00:00.500");
    EXPECT_EQ(Parts(At(2010, 3, 15, 23, 59, 59, 999)), "2010-03-15 23:59:59.999");
    // Just short of midnight rounds into the next day, never to 1000 ms.
    EXPECT_EQ(Parts(40252 + (86400000 - 0.4) / 86400000.0), "2010-03-16 00:00:00.000");
    EXPECT_EQ(Parts(40252 + 0.4 / 86400000.0), "2010-03-15 00:00:00.000");
    // Before day 0 the time of day is the fraction's absolute value.
    EXPECT_EQ(Parts(-1.25), "1899-12-29 06:00:00.000");
    EXPECT_EQ(Parts(-0.5), "1899-12-30 12:00:00.000");
    EXPECT_EQ(Parts(At(1800, 1, 1, 18, 0, 0)), "1800-01-01 18:00:00.000");
    EXPECT_EQ(Parts(0), "1899-12-30 00:00:00.000");
}

TEST_F(DateTimeText, CzechTextForms) {
    const struct { TDateTime value; const char* date; const char* time; const char* dateTime; } cases[] = {
        {At(2010, 3, 15, 14, 30, 5, 250), "15.3.2010", "14:30:05", "15.3.2010 14:30:05"},
        {At(2010, 3, 15), "15.3.2010", "0:00:00", "15.3.2010"},
        {At(2010, 3, 15, 0, 0, 0, 500), "15.3.2010", "0:00:00", "15.3.2010"},   // milliseconds never shown
        {At(2010, 3, 15, 0, 0, 1), "15.3.2010", "0:00:01", "15.3.2010 0:00:01"},
        {At(2009, 11, 2, 8, 15), "2.11.2009", "8:15:00", "2.11.2009 8:15:00"},
        {0, "30.12.1899", "0:00:00", "30.12.1899"},
        {At(1, 1, 1), "1.1.0001", "0:00:00", "1.1.0001"},
        {At(1800, 1, 1, 6), "1.1.1800", "6:00:00", "1.1.1800 6:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateToStr(c.value), c.date);
        EXPECT_EQ(TimeToStr(c.value), c.time);
        EXPECT_EQ(DateTimeToStr(c.value), c.dateTime);
    }
}

TEST_F(DateTimeText, OtherRegionalPatterns) {
    const TDateTime afternoon = At(2010, 3, 5, 14, 3, 9);
    const TDateTime morning = At(2010, 3, 5, 0, 7, 0);
    const struct { const char* date; const char* time; char dateSep; const char* a; const char* b; } cases[] = {
        {"M/d/yyyy", "h:mm:ss tt", '/', "3/5/2010 2:03:09 PM", "3/5/2010 12:07:00 AM"},
        {"dd.MM.yyyy", "HH:mm:ss", '.', "05.03.2010 14:03:09", "05.03.2010 00:07:00"},
        {"dd/MM/yyyy", "HH:mm:ss", '-', "05-03-2010 14:03:09", "05-03-2010 00:07:00"},   // "/" is the separator
        {"yyyy-MM-dd", "H:mm", '-', "2010-03-05 14:03", "2010-03-05 0:07"},
        {"dd.mm.yy", "hh:nn AMPM", '.', "05.03.10 02:03 PM", "05.03.10 12:07 AM"},      // "mm" before an hour is the month
        {"d 'of' M yyyy", "H:mm:ss", '.', "5 of 3 2010 14:03:09", "5 of 3 2010 0:07:00"},
    };
    for (const auto& c : cases) {
        FormatSettings.ShortDateFormat = c.date;
        FormatSettings.LongTimeFormat = c.time;
        FormatSettings.DateSeparator = c.dateSep;
        EXPECT_EQ(DateTimeToStr(afternoon), c.a) << c.date << " " << c.time;
        EXPECT_EQ(DateTimeToStr(morning), c.b) << c.date << " " << c.time;
    }
}

TEST_F(DateTimeText, StrToDateTimeReadsTheRegionalForms) {
    const struct { const char* text; const char* parts; } cases[] = {
        {"15.3.2010", "2010-03-15 00:00:00.000"},
        {"15.03.2010 14:30:05", "2010-03-15 14:30:05.000"},
        {"  2.11.2009 8:15  ", "2009-11-02 08:15:00.000"},
        {"15.3.2010 14:30:05.25", "2010-03-15 14:30:05.250"},
        {"14:30", "1899-12-30 14:30:00.000"},
        {"1.1.1800 6:00", "1800-01-01 06:00:00.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(Parts(StrToDateTime(c.text)), c.parts) << c.text;
    for (const char* text : {"", "  ", "2010-03-15", "32.1.2010", "29.2.2010", "15.3.2010 25:00", "15.3.2010x",
                             "15.3", "15.3.2010 14", "abc", "15.3.2010 14:30 PM"}) {
        try {
            StrToDateTime(text);
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid date and time");
        }
    }
    FormatSettings.ShortDateFormat = "M/d/yyyy";
    FormatSettings.DateSeparator = '/';
    EXPECT_EQ(Parts(StrToDateTime("3/15/2010 2:30:05 PM")), "2010-03-15 14:30:05.000");
    EXPECT_EQ(Parts(StrToDateTime("3/15/2010 12:00 am")), "2010-03-15 00:00:00.000");
}

TEST_F(DateTimeText, TextFormsReadBack) {
    // What DateTimeToStr writes, StrToDateTime reads to the same second.
    for (TDateTime value : {At(2010, 3, 15, 14, 30, 5), At(2009, 11, 2), At(1999, 12, 31, 23, 59, 59)}) {
        EXPECT_EQ(Parts(StrToDateTime(DateTimeToStr(value))), Parts(value));
    }
}

}  // namespace
