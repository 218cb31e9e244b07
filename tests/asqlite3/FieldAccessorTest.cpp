// The accessors of source fields: each kind read through each accessor, NULLs, and the
// conversion errors that end an import run.
#include <cmath>
#include "SourceFile.h"

namespace {

enum Accessor { I, S, F, V, D };

// What an accessor gives, written as text: the value, or "!" with the error's class
// and message.  Variants show their kind; date-times show milliseconds.
std::string Read(TField& field, Accessor accessor) {
    try {
        switch (accessor) {
            case I: return IntToStr(field.AsInteger());
            case S: return field.AsString();
            case F: return FloatToStr(field.AsFloat());
            case D: return Stamp(field.AsDateTime());
            case V: {
                const Variant v = field.AsVariant();
                switch (v.kind) {
                    case Variant::Null: return "null";
                    case Variant::Integer: return "int:" + IntToStr(v.i);
                    case Variant::Boolean: return "bool:" + IntToStr(v.i);
                    case Variant::Float: return "float:" + FloatToStr(v.d);
                    case Variant::String: return "str:" + v.s;
                    case Variant::DateTime: return "date:" + Stamp(v.d);
                }
            }
        }
    } catch (const Exception& e) {
        return std::string("!") + e.ClassName() + ": " + e.Message();
    }
    return "?";
}

const char* kSource =
    "create table t(i integer, f float, v varchar(10), lt text, d date, dt datetime, tm time,"
    " b boolean, bl blob, wt nvarchar(10));"
    "insert into t values(12, 12.5, '42', 'hello', '2010-03-15', '2010-03-15 14:30:05.250', '14:30:05', 1, X'4142', 'wide');"
    "insert into t values(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
    "insert into t values('abc', '3.5', 'abc', '', '15-03-2010', '', '', 'yes', X'', '');"
    "insert into t values(-7, 2.5, '12,5', ' -3 ', '  ', '2010/03/15 08:05', '2010-03-15 08:05:30.5', 0, X'31', '7');"
    "insert into t values(3000000000, 3.5, '15.3.2010', '15.3.2010 8:15', '2010-03-15', '1800-01-01 18:00:00', 'x', 'false', NULL, NULL);"
    "insert into t values(12.5, 1e10, NULL, NULL, NULL, NULL, NULL, 'T', NULL, NULL);"
    "insert into t values(NULL, '1.234.5', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
    "insert into t values(NULL, '12,5', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);";

using FieldAccessors = SourceFileTest;

TEST_F(FieldAccessors, EveryKindThroughEveryAccessor) {
    OpenSource(kSource);
    Select("select * from t");
    ASSERT_EQ(query.RecordCount(), 8);
    const std::string zero = "1899-12-30 00:00:00.000";
    const struct { int row; const char* column; Accessor accessor; std::string expected; } cases[] = {
        // Integer kind: the stored text as a 32-bit integer, anything else 0.
        {0, "i", I, "12"}, {0, "i", S, "12"}, {0, "i", F, "12"}, {0, "i", V, "int:12"},
        {0, "i", D, "!EConvertError: Cannot access field 'i' as type DateTime"},
        {2, "i", I, "0"}, {2, "i", S, "0"}, {2, "i", V, "int:0"},   // 'abc'
        {3, "i", I, "-7"}, {3, "i", S, "-7"},
        {4, "i", I, "0"},                                           // beyond 32 bits
        {5, "i", I, "0"},                                           // a stored real is not an integer text
        // Floating kind: rounded half to even for AsInteger; stored text read with '.' as separator.
        {0, "f", I, "12"}, {0, "f", S, "12,5"}, {0, "f", F, "12,5"}, {0, "f", V, "float:12,5"},
        {0, "f", D, "!EConvertError: Cannot access field 'f' as type DateTime"},
        {2, "f", S, "3,5"}, {2, "f", I, "4"}, {3, "f", I, "2"}, {4, "f", I, "4"},
        {5, "f", S, "10000000000"}, {5, "f", I, "!EConvertError: '10000000000' is not a valid integer value"},
        {6, "f", F, "0"}, {6, "f", S, "0"},                         // '1.234.5' is no number
        {7, "f", F, "12,5"},                                        // a comma text under a decimal comma
        // Text kinds: converted on reading, and a text that is no number is an error.
        {0, "v", I, "42"}, {0, "v", S, "42"}, {0, "v", F, "42"}, {0, "v", V, "str:42"},
        {0, "v", D, "!EConvertError: '42' is not a valid date and time"},
        {2, "v", I, "!EConvertError: 'abc' is not a valid integer value"},
        {2, "v", F, "!EConvertError: 'abc' is not a valid floating point value"},
        {3, "v", F, "12,5"}, {3, "v", I, "!EConvertError: '12,5' is not a valid integer value"},
        {4, "v", D, "2010-03-15 00:00:00.000"},
        {0, "lt", I, "!EConvertError: 'hello' is not a valid integer value"},
        {0, "lt", F, "!EConvertError: 'hello' is not a valid floating point value"},
        {2, "lt", I, "!EConvertError: '' is not a valid integer value"},
        {2, "lt", F, "!EConvertError: '' is not a valid floating point value"},
        {2, "lt", D, "!EConvertError: '' is not a valid date and time"},
        {2, "lt", V, "str:"}, {2, "lt", S, ""},
        {3, "lt", I, "!EConvertError: ' -3 ' is not a valid integer value"}, {3, "lt", F, "-3"},
        {4, "lt", D, "2010-03-15 08:15:00.000"},
        {0, "wt", S, "wide"}, {0, "wt", V, "str:wide"}, {3, "wt", I, "7"},
        {0, "bl", S, "AB"}, {0, "bl", V, "str:AB"}, {0, "bl", D, "!EConvertError: Cannot access field 'bl' as type DateTime"}, {2, "bl", V, "str:"}, {3, "bl", I, "1"},
        // Date kinds: the value of the source date rule.
        {0, "d", D, "2010-03-15 00:00:00.000"}, {0, "d", S, "15.3.2010"}, {0, "d", I, "40252"},
        {0, "d", F, "40252"}, {0, "d", V, "date:2010-03-15 00:00:00.000"},
        {0, "dt", D, "2010-03-15 14:30:05.250"}, {0, "dt", S, "15.3.2010 14:30:05"}, {0, "dt", I, "40252"},
        {0, "dt", V, "date:2010-03-15 14:30:05.250"},
        {0, "tm", D, "1899-12-30 14:30:05.000"}, {0, "tm", S, "14:30:05"}, {0, "tm", I, "0"},
        {2, "d", D, "2010-03-15 00:00:00.000"}, {2, "dt", D, zero}, {2, "dt", S, "30.12.1899"},
        {2, "tm", D, zero}, {2, "tm", S, "0:00:00"},
        {3, "d", D, "1900-01-01 00:00:00.000"}, {3, "d", S, "1.1.1900"},
        {3, "dt", D, "2010-03-15 08:05:00.000"}, {3, "dt", S, "15.3.2010 8:05:00"},
        {3, "tm", D, "1899-12-30 08:05:30.000"}, {3, "tm", S, "8:05:30"},
        {4, "dt", D, "1800-01-01 18:00:00.000"}, {4, "dt", S, "1.1.1800 18:00:00"}, {4, "dt", I, "-36522"},
        {4, "tm", D, zero},
        // Boolean kind.
        {0, "b", S, "True"}, {0, "b", I, "1"}, {0, "b", F, "1"}, {0, "b", V, "bool:1"},
        {0, "b", D, "!EConvertError: Cannot access field 'b' as type DateTime"},
        {2, "b", S, "True"}, {3, "b", S, "False"}, {4, "b", S, "False"}, {5, "b", S, "True"},
        // NULL: 0, the empty text, a NULL variant, the zero date-time.
        {1, "i", I, "0"}, {1, "i", S, ""}, {1, "i", F, "0"}, {1, "i", V, "null"},
        {1, "i", D, "!EConvertError: Cannot access field 'i' as type DateTime"},
        {1, "f", I, "0"}, {1, "f", F, "0"}, {1, "f", S, ""}, {1, "f", V, "null"},
        {1, "v", I, "0"}, {1, "v", F, "0"}, {1, "v", S, ""}, {1, "v", V, "null"}, {1, "v", D, zero},
        {1, "lt", V, "null"}, {1, "bl", V, "null"}, {1, "wt", S, ""}, {1, "b", V, "null"}, {1, "b", S, ""},
        {1, "d", D, zero}, {1, "d", S, ""}, {1, "d", V, "null"}, {1, "d", I, "0"},
        {1, "dt", D, zero}, {1, "dt", S, ""}, {1, "dt", V, "null"},
        {1, "tm", D, zero}, {1, "tm", S, ""}, {1, "tm", V, "null"},
    };
    for (const auto& c : cases) {
        query.First();
        for (int r = 0; r < c.row; ++r) query.Next();
        TField& field = query.FieldByName(c.column);
        EXPECT_EQ(Read(field, c.accessor), c.expected) << "row " << c.row << " column " << c.column << " accessor " << "ISFVD"[c.accessor];
        EXPECT_EQ(field.IsNull(), c.row == 1)   // the table reads NULLs from row 1 only
            << "row " << c.row << " column " << c.column;
    }
}

TEST_F(FieldAccessors, StoredRealKeepsAllItsDigits) {
    OpenSource("create table t(f float); insert into t values(0.1 + 0.2);");
    Select("select f from t");
    EXPECT_EQ(query.Fields(0).AsFloat(), 0.1 + 0.2);
    EXPECT_EQ(query.Fields(0).AsString(), "0,3");
}

TEST_F(FieldAccessors, TextBytesPassUntouched) {
    // cp1250 "Příliš žluťoučký" with a quote and outer blanks, and a text holding a NUL byte.
    OpenSource("create table t(nazev varchar(40), poznamka text);"
               "insert into t values(CAST(X'2020' || X'50F8ED6C699A209E6C759D6F75E86BFD' || X'2227' AS TEXT),"
               " CAST(X'610062' AS TEXT));");
    Select("select * from t");
    EXPECT_EQ(query.FieldByName("nazev").AsString(), "  P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD\"'");
    EXPECT_EQ(query.FieldByName("poznamka").AsString(), std::string("a\0b", 3));
    EXPECT_EQ(query.FieldByName("poznamka").AsVariant().s, std::string("a\0b", 3));
}

}  // namespace
