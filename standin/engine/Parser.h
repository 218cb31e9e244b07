// Parses a T-SQL batch into statements.  A syntax error anywhere rejects the whole batch,
// as SQL Server compiles a batch before running it.
#pragma once
#include <memory>
#include <string>

#include "engine/Ast.h"

namespace standin {

std::shared_ptr<const Batch> ParseBatch(const std::string& sql);
// Parses a lone expression (a stored default definition).
ExprPtr ParseExpression(const std::string& text);
// Reads a type declaration such as "varchar(8000)" or "decimal(18,2)"; false when unknown.
bool ParseTypeName(const std::string& text, TypeInfo& type);

}  // namespace standin
