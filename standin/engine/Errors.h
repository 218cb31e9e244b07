// SQL Server's errors as the engine raises them: number, severity, state, text, and how far
// the error reaches (the statement, or the rest of the batch too).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace standin {

enum class ErrorScope {
    Statement,   // the statement ends; the batch goes on
    Batch,       // the statement and the rest of the batch end (conversion errors, missing objects)
};

struct SqlError : std::runtime_error {
    int32_t number;
    uint8_t severity;
    uint8_t state;
    ErrorScope scope;
    bool terminatedNote;   // followed by 3621 "The statement has been terminated."
    int32_t line = 0;      // line in the batch, when known where the error arose
    struct Follow { int32_t number; uint8_t severity, state; std::string text; };
    std::vector<Follow> follows;   // messages SQL Server sends right after this one (e.g. 1750)
    SqlError& Then(int32_t n, uint8_t sev, uint8_t st, std::string text) {
        follows.push_back({n, sev, st, std::move(text)});
        return *this;
    }
    SqlError(int32_t n, uint8_t sev, uint8_t st, std::string text, ErrorScope sc = ErrorScope::Statement,
             bool note = false)
        : std::runtime_error(std::move(text)), number(n), severity(sev), state(st), scope(sc), terminatedNote(note) {}
};

// The errors the engine raises, one function each so that number, severity, state and text
// stay together.
namespace err {
SqlError SyntaxNear(const std::string& token);           // 102
SqlError SyntaxNearKeyword(const std::string& keyword);  // 156
SqlError InvalidColumn(const std::string& name);         // 207
SqlError InvalidObject(const std::string& name);         // 208
SqlError MoreColumnsThanValues();                        // 109
SqlError FewerColumnsThanValues();                       // 110
SqlError ColumnCountMismatch();                          // 213
SqlError NullNotAllowed(const std::string& column, const std::string& table, const char* verb);  // 515
SqlError IdentityInsertOff(const std::string& table);    // 544
SqlError IdentityValueRequired(const std::string& table); // 545
SqlError IdentityNeedsColumnList(const std::string& table);  // 8101
SqlError IdentityUpdate(const std::string& column);      // 8102
SqlError IdentityNoProperty(const std::string& table);   // 8106
SqlError IdentityInsertAlreadyOn(const std::string& onTable, const std::string& newTable);  // 8107
SqlError ObjectNotFound(const std::string& name);        // 1088
SqlError DuplicateKey(bool primary, const std::string& constraint, const std::string& table, const std::string& value);  // 2627
SqlError DuplicateIndexKey(const std::string& table, const std::string& index, const std::string& value);  // 2601
SqlError ForeignKeyConflict(const char* verb, const std::string& constraint, const std::string& db,
                            const std::string& table, const std::string& column);  // 547
SqlError ReferenceConflict(const char* verb, const std::string& constraint, const std::string& db,
                           const std::string& table, const std::string& column);   // 547
SqlError ConversionFailed(const std::string& fromType, const std::string& value, const std::string& toType);  // 245
SqlError ErrorConverting(const std::string& fromType, const std::string& toType);  // 8114
SqlError DateConversion();                                // 241
SqlError DateOutOfRange(const std::string& fromType, const std::string& toType);  // 242
SqlError ArithmeticOverflow(const std::string& toType);  // 8115
SqlError Truncation();                                    // 8152
SqlError MoneySyntax(const std::string& fromType);       // 235
SqlError DivideByZero();                                  // 8134
SqlError OperandClash(const std::string& from, const std::string& to);  // 206
SqlError DatabaseExists(const std::string& name);         // 1801
SqlError DropDatabaseMissing(const std::string& name);    // 3701
SqlError DropTableMissing(const std::string& name);       // 3701
SqlError DatabaseInUse(const std::string& name);          // 3702
SqlError DropSystemDatabase(const std::string& name);     // 3708
SqlError DatabaseMissing(const std::string& name);        // 911
SqlError NotInMultiStatementTransaction(const std::string& statement);  // 226
SqlError TruncateReferenced(const std::string& name);     // 4712
SqlError ObjectExists(const std::string& name);           // 2714
SqlError ConstraintFailed();                              // 1750
SqlError IndexExists(const std::string& index, const std::string& table);  // 1913
SqlError CommitWithoutBegin();                            // 3902
SqlError RollbackWithoutBegin();                          // 3903
SqlError UnknownSetOption(const std::string& name);       // 195
SqlError UnknownType(int position, const std::string& name);  // 2715
SqlError MustDeclare(const std::string& name);            // 137
SqlError LockTimeout();                                   // 1222
SqlError NotSupported(const std::string& what);           // 40000-range: outside what the stand-in implements
SqlError Internal(const std::string& what);
}  // namespace err

}  // namespace standin
