// Names and values that try to change a statement: square brackets, quotes, semicolons,
// comment marks and line breaks in the target database name and in every text column of
// a source row, in both statement modes.  The statements keep their shape: the target is
// read back over a plain ODBC client, and only data has reached the data.
#include <algorithm>
#include <sqlite3.h>
#include "FaultSupport.h"
#include "SystemFixture.h"
#include "migration/TableMapping.h"

namespace {

using Rows = std::vector<OdbcClient::Row>;
using V = OdbcClient::Value;

// Each fits the narrowest text column of the target (20 characters).
const std::vector<std::string> HostileTexts = {
    "x'); DROP TABLE m;--",
    "a]; DELETE users;--",
    "/* c */ ' OR 1=1 --",
    "l1\r\n');--\r\nl3 ",
    " 'q'' \"d\" ]] ;",
    "--",
    "'",
    "x\r\nGO\r\nSELECT 1",
};

// A text as an SQL literal of the SQLite source.
std::string SqliteLiteral(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

const TTableMapping* const Mappings[] = {&MaterialMapping(), &PrematerialMapping(), &ZakazniciMapping(), &UsersMapping(),
                                         &OpravyMapping()};

// The target columns that take a source text as it is: texts in parameter mode, quoted
// texts in literal mode.
std::vector<std::string> TextColumns(const TTableMapping& m) {
    std::vector<std::string> columns;
    for (const TColumnEntry& e : m.Columns)
        if (e.Read == srString && (e.Rendering == lrQuotedText || e.Rendering == lrClosingQuotedText))
            columns.push_back(e.Column);
    return columns;
}

// The length that a source column's declared type varchar(n) cuts its texts to, or
// npos for a column that keeps them whole.
size_t DeclaredLength(const std::string& source, const std::string& table, const std::string& column) {
    sqlite3* db = nullptr;
    sqlite3_open(source.c_str(), &db);
    const char* type = nullptr;
    sqlite3_table_column_metadata(db, nullptr, table.c_str(), column.c_str(), &type, nullptr, nullptr, nullptr, nullptr);
    std::string declared = type ? type : "";
    sqlite3_close(db);
    if (declared.rfind("varchar(", 0) != 0) return std::string::npos;
    return static_cast<size_t>(std::stoi(declared.substr(8)));
}

class Injection : public SystemTest {
protected:
    // One row per table (V2Rows), its every text column set to a hostile text, the
    // texts taken in turn from `offset` on.  Answers the source's path.
    std::string HostileSource(size_t offset) {
        std::string sql = V2AllTables() + V2Rows(1);
        size_t k = offset;
        for (const TTableMapping* m : Mappings) {
            std::string set;
            for (const std::string& column : TextColumns(*m))
                set += (set.empty() ? "" : ", ") + column + " = " + SqliteLiteral(HostileTexts[k++ % HostileTexts.size()]);
            sql += "UPDATE " + m->Table + " SET " + set + ";";
        }
        return MakeSource(sql);
    }
    // Every text column of every table holds the text it was given, as the mode writes it.
    // A text that a varchar(n) source column holds is read cut to n characters first.
    void ExpectTexts(const std::string& source, size_t offset, bool parameterMode, const std::string& database) {
        auto target = Target(database);
        size_t k = offset;
        for (const TTableMapping* m : Mappings) {
            const std::vector<std::string> columns = TextColumns(*m);
            std::string list;
            for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
            Rows rows = target->Query("SELECT " + list + " FROM " + m->Table);
            ASSERT_EQ(rows.size(), 1u) << m->Table;
            for (size_t c = 0; c < columns.size(); ++c) {
                const std::string given =
                    HostileTexts[k++ % HostileTexts.size()].substr(0, DeclaredLength(source, m->Table, columns[c]));
                EXPECT_EQ(rows[0][c], V(parameterMode ? given : LiteralModeText(given))) << m->Table << "." << columns[c];
            }
        }
    }
    std::vector<std::string> Databases() {
        std::vector<std::string> names;
        for (const auto& row : Target("")->Query("SELECT name FROM sys.databases")) names.push_back(row[0].value_or("NULL"));
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Hostile texts in every text column, both modes, each column in turn meeting each
// text: the row arrives whole and nothing else happens to the target.
TEST_F(Injection, TextColumnsStayData) {
    for (bool parameterMode : {true, false}) {
        for (size_t offset = 0; offset < HostileTexts.size(); offset += 3) {
            SCOPED_TRACE(std::string(parameterMode ? "parameter mode" : "literal mode") + ", offset " + std::to_string(offset));
            boxes.clear();
            const std::string source = HostileSource(offset);
            Import(source, parameterMode);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
            EXPECT_EQ(LogLines(), std::vector<std::string>{});
            ExpectTexts(source, offset, parameterMode, "kvelmora");
            auto target = Target();
            EXPECT_EQ(target->Scalar("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES"), V("5"));
        }
    }
}

// Hostile target database names: exactly that database is created and filled, the
// other databases stay as they were, and a second run drops and re-creates only it.
TEST_F(Injection, DatabaseNameStaysAName) {
    const std::vector<std::string> names = {
        "x]; DROP DATABASE master; --", "a'b", "k]]", "c--d", "e/*f", "g;h", "]", "[p]"};
    const std::vector<std::string> before = Databases();
    std::vector<std::string> created;
    for (size_t n = 0; n < names.size(); ++n) {
        const bool parameterMode = n % 2 == 0;
        SCOPED_TRACE(names[n] + (parameterMode ? ", parameter mode" : ", literal mode"));
        const std::string source = HostileSource(n);
        for (int run = 0; run < 2; ++run) {
            boxes.clear();
            Import(source, parameterMode, names[n]);
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
            ExpectTexts(source, n, parameterMode, names[n]);
        }
        created.push_back(names[n]);
        std::vector<std::string> expected = before;
        expected.insert(expected.end(), created.begin(), created.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Databases(), expected);
    }
    // The empty-database command takes the same names: it finds the database and
    // empties only its tables.
    answers.push_back(mrYes);
    boxes.clear();
    form->databazenaserverule->SetText(A(names[0]));
    Click(&TForm1::prazdnadbbClick);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Databáze na serveru už existuje, chcete vymazat její obsah?"});
    EXPECT_EQ(Target(names[0])->Scalar("SELECT COUNT(*) FROM material"), V("0"));
    EXPECT_EQ(Target(names[1])->Scalar("SELECT COUNT(*) FROM material"), V("1"));
}

}  // namespace
