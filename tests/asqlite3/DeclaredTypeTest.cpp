// Typing columns by their declared type.
#include "SourceFile.h"
#include "asqlite3/DeclaredType.h"

namespace {

TEST(DeclaredType, TableOfTypes) {
    const struct { const char* declared; TFieldKind kind; int cut; } cases[] = {
        {"integer", fkInteger, -1}, {"INT", fkInteger, -1},
        {"float", fkFloat, -1}, {"Real", fkFloat, -1}, {"numeric(10)", fkFloat, -1},
        {"NUMERIC(10,2)", fkFloat, -1}, {"numeric ( 10 , 2 )", fkFloat, -1}, {"numeric", fkFloat, -1},
        {"currency", fkFloat, -1}, {"financial", fkFloat, -1}, {"money", fkFloat, -1},
        {"date", fkDate, -1}, {"DateTime", fkDateTime, -1}, {"timestamp", fkDateTime, -1}, {"TIME", fkTime, -1},
        {"boolean", fkBoolean, -1}, {"logical", fkBoolean, -1},
        {"text", fkLongText, -1}, {"longtext", fkLongText, -1}, {"memo", fkLongText, -1}, {"CLOB", fkLongText, -1},
        {"blob", fkBlob, -1}, {"graphic", fkBlob, -1},
        {"nvarchar(40)", fkWideText, -1}, {"nchar(2)", fkWideText, -1}, {"nvarchar2(9)", fkWideText, -1},
        {"widetext", fkWideText, -1}, {"widestring", fkWideText, -1}, {"nclob", fkWideText, -1},
        {"nmemo", fkWideText, -1}, {"ntext", fkWideText, -1}, {"nlongtext", fkWideText, -1},
        {"varchar(40)", fkText, 40}, {"VARCHAR (20)", fkText, 20}, {"char(3)", fkText, 3},
        {"varchar2(7)", fkText, 7}, {"varchar(0)", fkText, 0},
        {"char", fkText, 1}, {"byte", fkText, 1},
        {"shorttext", fkText, 255}, {"string", fkText, 255}, {"", fkText, 255}, {nullptr, fkText, 255},
        // Anything the table does not name is short text, however number-like it looks.
        {"decimal(10,2)", fkText, 255}, {"double", fkText, 255}, {"bigint", fkText, 255},
        {"int(11)", fkText, 255}, {"varchar", fkText, 255}, {"varchar(x)", fkText, 255},
        {"numeric(10,2,3)", fkText, 255},
    };
    for (const auto& c : cases) {
        const TColumnType type = ColumnTypeOf(c.declared);
        EXPECT_EQ(type.kind, c.kind) << (c.declared ? c.declared : "(none)");
        EXPECT_EQ(type.cutLength, c.cut) << (c.declared ? c.declared : "(none)");
    }
}

using ColumnTyping = SourceFileTest;

TEST_F(ColumnTyping, QueryTypesAndCutsByTheFilesDeclarations) {
    const std::string long300 = "'" + std::string(300, 'x') + "'";
    OpenSource("create table t(a varchar(5), b CHAR, c, d shorttext, e text, f nvarchar(2), g integer,"
               " h blob, i byte);"
               "insert into t values('abcdefgh', 'xyz', " + long300 + ", " + long300 + ", " + long300 + ", 'abcdef',"
               " '12', X'00FF00', 'AB');");
    Select("select * from t");
    const struct { const char* name; TFieldKind kind; size_t length; } cases[] = {
        {"a", fkText, 5}, {"b", fkText, 1}, {"c", fkText, 255}, {"d", fkText, 255},
        {"e", fkLongText, 300}, {"f", fkWideText, 6}, {"g", fkInteger, 2}, {"h", fkBlob, 3}, {"i", fkText, 1},
    };
    for (const auto& c : cases) {
        TField& field = query.FieldByName(c.name);
        EXPECT_EQ(field.Kind(), c.kind) << c.name;
        EXPECT_EQ(field.AsString().size(), c.length) << c.name;
    }
    EXPECT_EQ(query.FieldByName("a").AsString(), "abcde");
    EXPECT_EQ(query.FieldByName("h").AsString(), std::string("\0\xFF\0", 3));
    // An expression has no declared type: short text.
    Select("select 1 + 1 as soucet");
    EXPECT_EQ(query.Fields(0).Kind(), fkText);
    EXPECT_EQ(query.Fields(0).AsString(), "2");
}

}  // namespace
