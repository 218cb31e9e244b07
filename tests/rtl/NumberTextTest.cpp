// Numbers as text: the general format of floating values, and reading numbers back.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "rtl/SysUtils.h"

namespace {

class NumberText : public ::testing::Test {
protected:
    void SetUp() override { saved = FormatSettings; FormatSettings = CzechFormatSettings(); }
    void TearDown() override { FormatSettings = saved; }
    TFormatSettings saved;
};

TEST_F(NumberText, FloatToStrWritesGeneralFormatWith15Digits) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct { double value; const char* text; } cases[] = {
        {12.5, "12,5"},
        {2, "2"},
        {-12.5, "-12,5"},
        {0.1, "0,1"},
        {0.1 + 0.2, "0,3"},                       // 15 digits hide the binary noise
        {1.0 / 3, "0,333333333333333"},
        {1234.5, "1234,5"},
        {100, "100"},
        {1e14, "100000000000000"},                // 15 integer digits: still fixed
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},                           // 16 integer digits: exponent form
        {123456789012345678.0, "1,23456789012346E17"},
        {9999999999999999.0, "1E16"},             // rounding to 15 digits moves the exponent
        {99999.9999999999999, "100000"},
        {0.0001, "0,0001"},                       // exponent -4: still fixed
        {0.00012345, "0,00012345"},
        {0.00001, "1E-5"},                        // exponent -5: exponent form
        {1.5e-5, "1,5E-5"},
        {-1.5e-7, "-1,5E-7"},
        {1e-300, "1E-300"},
        {0.0, "0"},
        {-0.0, "0"},
        {std::nan(""), "NAN"},
        {inf, "INF"},
        {-inf, "-INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
}

TEST_F(NumberText, FloatToStrUsesTheDecimalSeparator) {
    FormatSettings.DecimalSeparator = '.';
    EXPECT_EQ(FloatToStr(12.5), "12.5");
    EXPECT_EQ(FloatToStr(1.5e-5), "1.5E-5");
}

TEST_F(NumberText, StrToFloatReadsRegionalNumbers) {
    const struct { const char* text; double value; } cases[] = {
        {"12,5", 12.5}, {" 12,5 ", 12.5}, {"\t-3\r\n", -3}, {"+3", 3}, {",5", 0.5}, {"5,", 5},
        {"1e3", 1000}, {"-1,5E-5", -1.5e-5}, {"1E+2", 100}, {"0", 0}, {"1e-400", 0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const auto& c : cases) {
        double value = -1;
        EXPECT_TRUE(TryStrToFloat(c.text, value)) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value) << c.text;
    }
}

TEST_F(NumberText, StrToFloatRefusesWhatIsNotANumber) {
    for (const char* text : {"", " ", "12.5", "1,2,3", "1 000", "abc", "1e", "e5", ",", "-", "+",
                             "1E400", "NAN", "INF", "1 2", "0x10", "12,5x"}) {
        double value = 7;
        EXPECT_FALSE(TryStrToFloat(text, value)) << text;
        EXPECT_EQ(value, 7) << text;
        try {
            StrToFloat(text);
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid floating point value");
        }
    }
}

TEST_F(NumberText, FloatTextRoundTripsAtFifteenDigits) {
    for (double value : {12.5, -0.75, 1234.5678, 3.14159265358979, 1e20, 2.5e-9, 0.0001, 987654321.123}) {
        for (char separator : {',', '.'}) {
            FormatSettings.DecimalSeparator = separator;
            const double back = StrToFloat(FloatToStr(value));
            EXPECT_NEAR(back, value, std::fabs(value) * 1e-14) << value;
        }
    }
}

TEST_F(NumberText, IntegersAsText) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");

    const struct { const char* text; int value; } valid[] = {
        {"0", 0}, {"42", 42}, {"+5", 5}, {"-0", 0}, {"007", 7},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
    };
    for (const auto& c : valid) {
        int value = -1;
        EXPECT_TRUE(TryStrToInt(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    for (const char* text : {"", " 1", "1 ", "-", "+", "1.0", "1,0", "0x10", "$10", "2147483648",
                             "-2147483649", "99999999999999999999", "1e3", "abc"}) {
        int value = 7;
        EXPECT_FALSE(TryStrToInt(text, value)) << text;
        EXPECT_EQ(value, 7);
    }
    try {
        StrToInt("abc");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
        EXPECT_STREQ(e.ClassName(), "EConvertError");
    }
}

}  // namespace
