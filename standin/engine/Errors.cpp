// The texts, severities and states of SQL Server's messages that the engine raises.
#include "engine/Errors.h"

namespace standin::err {

using S = ErrorScope;

SqlError SyntaxNear(const std::string& t) { return {102, 15, 1, "Incorrect syntax near '" + t + "'.", S::Batch}; }
SqlError SyntaxNearKeyword(const std::string& k) {
    return {156, 15, 1, "Incorrect syntax near the keyword '" + k + "'.", S::Batch};
}
SqlError InvalidColumn(const std::string& n) { return {207, 16, 1, "Invalid column name '" + n + "'.", S::Batch}; }
SqlError InvalidObject(const std::string& n) { return {208, 16, 1, "Invalid object name '" + n + "'.", S::Batch}; }
SqlError MoreColumnsThanValues() {
    return {109, 15, 1,
            "There are more columns in the INSERT statement than values specified in the VALUES clause. "
            "The number of values in the VALUES clause must match the number of columns specified in the INSERT statement.",
            S::Batch};
}
SqlError FewerColumnsThanValues() {
    return {110, 15, 1,
            "There are fewer columns in the INSERT statement than values specified in the VALUES clause. "
            "The number of values in the VALUES clause must match the number of columns specified in the INSERT statement.",
            S::Batch};
}
SqlError ColumnCountMismatch() {
    return {213, 16, 1, "Column name or number of supplied values does not match table definition.", S::Batch};
}
SqlError NullNotAllowed(const std::string& c, const std::string& t, const char* verb) {
    return {515, 16, 2,
            "Cannot insert the value NULL into column '" + c + "', table '" + t + "'; column does not allow nulls. " +
                verb + " fails.",
            S::Statement, true};
}
SqlError IdentityInsertOff(const std::string& t) {
    return {544, 16, 1, "Cannot insert explicit value for identity column in table '" + t +
                            "' when IDENTITY_INSERT is set to OFF."};
}
SqlError IdentityValueRequired(const std::string& t) {
    return {545, 16, 1, "Explicit value must be specified for identity column in table '" + t +
                            "' either when IDENTITY_INSERT is set to ON or when a replication user is inserting into a "
                            "NOT FOR REPLICATION identity column."};
}
SqlError IdentityNeedsColumnList(const std::string& t) {
    return {8101, 16, 1, "An explicit value for the identity column in table '" + t +
                             "' can only be specified when a column list is used and IDENTITY_INSERT is ON."};
}
SqlError IdentityUpdate(const std::string& c) { return {8102, 16, 1, "Cannot update identity column '" + c + "'."}; }
SqlError IdentityNoProperty(const std::string& t) {
    return {8106, 16, 1, "Table '" + t + "' does not have the identity property. Cannot perform SET operation."};
}
SqlError IdentityInsertAlreadyOn(const std::string& on, const std::string& nt) {
    return {8107, 16, 1, "IDENTITY_INSERT is already ON for table '" + on + "'. Cannot perform SET operation for table '" +
                             nt + "'."};
}
SqlError ObjectNotFound(const std::string& n) {
    return {1088, 16, 11, "Cannot find the object \"" + n + "\" because it does not exist or you do not have permissions."};
}
SqlError DuplicateKey(bool primary, const std::string& c, const std::string& t, const std::string& v) {
    return {2627, 14, 1,
            std::string("Violation of ") + (primary ? "PRIMARY KEY" : "UNIQUE KEY") + " constraint '" + c +
                "'. Cannot insert duplicate key in object '" + t + "'. The duplicate key value is " + v + ".",
            S::Statement, true};
}
SqlError DuplicateIndexKey(const std::string& t, const std::string& i, const std::string& v) {
    return {2601, 14, 1,
            "Cannot insert duplicate key row in object '" + t + "' with unique index '" + i +
                "'. The duplicate key value is " + v + ".",
            S::Statement, true};
}
SqlError ForeignKeyConflict(const char* verb, const std::string& c, const std::string& db, const std::string& t,
                            const std::string& col) {
    return {547, 16, 0,
            std::string("The ") + verb + " statement conflicted with the FOREIGN KEY constraint \"" + c +
                "\". The conflict occurred in database \"" + db + "\", table \"" + t + "\", column '" + col + "'.",
            S::Statement, true};
}
SqlError ReferenceConflict(const char* verb, const std::string& c, const std::string& db, const std::string& t,
                           const std::string& col) {
    return {547, 16, 0,
            std::string("The ") + verb + " statement conflicted with the REFERENCE constraint \"" + c +
                "\". The conflict occurred in database \"" + db + "\", table \"" + t + "\", column '" + col + "'.",
            S::Statement, true};
}
SqlError ConversionFailed(const std::string& from, const std::string& v, const std::string& to) {
    return {245, 16, 1, "Conversion failed when converting the " + from + " value '" + v + "' to data type " + to + ".",
            S::Batch};
}
SqlError ErrorConverting(const std::string& from, const std::string& to) {
    return {8114, 16, 5, "Error converting data type " + from + " to " + to + ".", S::Batch};
}
SqlError DateConversion() {
    return {241, 16, 1, "Conversion failed when converting date and/or time from character string.", S::Batch};
}
SqlError DateOutOfRange(const std::string& from, const std::string& to) {
    return {242, 16, 3,
            "The conversion of a " + from + " data type to a " + to + " data type resulted in an out-of-range value.",
            S::Statement, true};
}
SqlError ArithmeticOverflow(const std::string& to) {
    return {8115, 16, 2, "Arithmetic overflow error converting expression to data type " + to + ".", S::Statement, true};
}
SqlError Truncation() { return {8152, 16, 14, "String or binary data would be truncated.", S::Statement, true}; }
SqlError MoneySyntax(const std::string& from) {
    return {235, 16, 0, "Cannot convert a " + from + " value to money. The " + from + " value has incorrect syntax.",
            S::Batch};
}
SqlError DivideByZero() { return {8134, 16, 1, "Divide by zero error encountered.", S::Statement, true}; }
SqlError OperandClash(const std::string& from, const std::string& to) {
    return {206, 16, 2, "Operand type clash: " + from + " is incompatible with " + to, S::Batch};
}
SqlError DatabaseExists(const std::string& n) {
    return {1801, 16, 3, "Database '" + n + "' already exists. Choose a different database name."};
}
SqlError DropDatabaseMissing(const std::string& n) {
    return {3701, 11, 1, "Cannot drop the database '" + n + "', because it does not exist or you do not have permission."};
}
SqlError DropTableMissing(const std::string& n) {
    return {3701, 11, 5, "Cannot drop the table '" + n + "', because it does not exist or you do not have permission."};
}
SqlError DatabaseInUse(const std::string& n) {
    return {3702, 16, 4, "Cannot drop database \"" + n + "\" because it is currently in use."};
}
SqlError DropSystemDatabase(const std::string& n) {
    return {3708, 16, 1, "Cannot drop the database '" + n + "' because it is a system database."};
}
SqlError DatabaseMissing(const std::string& n) {
    return {911, 16, 1, "Database '" + n + "' does not exist. Make sure that the name is entered correctly.", S::Batch};
}
SqlError NotInMultiStatementTransaction(const std::string& s) {
    return {226, 16, 6, s + " statement not allowed within multi-statement transaction."};
}
SqlError TruncateReferenced(const std::string& n) {
    return {4712, 16, 1, "Cannot truncate table '" + n + "' because it is being referenced by a FOREIGN KEY constraint."};
}
SqlError ObjectExists(const std::string& n) {
    return {2714, 16, 6, "There is already an object named '" + n + "' in the database."};
}
SqlError ConstraintFailed() { return {1750, 16, 0, "Could not create constraint or index. See previous errors."}; }
SqlError IndexExists(const std::string& i, const std::string& t) {
    return {1913, 16, 1, "The operation failed because an index or statistics with name '" + i +
                             "' already exists on table '" + t + "'."};
}
SqlError CommitWithoutBegin() {
    return {3902, 16, 1, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."};
}
SqlError RollbackWithoutBegin() {
    return {3903, 16, 1, "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."};
}
SqlError UnknownSetOption(const std::string& n) {
    return {195, 15, 5, "'" + n + "' is not a recognized SET option.", S::Batch};
}
SqlError UnknownType(int pos, const std::string& n) {
    return {2715, 16, 6, "Column, parameter, or variable #" + std::to_string(pos) + ": Cannot find data type " + n + ".",
            S::Batch};
}
SqlError MustDeclare(const std::string& n) {
    return {137, 15, 2, "Must declare the scalar variable \"" + n + "\".", S::Batch};
}
SqlError LockTimeout() { return {1222, 16, 51, "Lock request time out period exceeded."}; }
SqlError NotSupported(const std::string& w) {
    return {40001, 16, 1, "The stand-in does not implement " + w + ".", S::Batch};
}
SqlError Internal(const std::string& w) { return {40002, 16, 1, "Internal error of the stand-in: " + w, S::Batch}; }

}  // namespace standin::err
