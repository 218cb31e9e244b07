// Placeholder bodies; replaced by the real reader.
#include "ASQLite3.h"
#include <sqlite3.h>

struct TASQLite3Query::Result {};

static const AnsiString emptyName;
const AnsiString& TField::FieldName() const { return emptyName; }
TFieldKind TField::Kind() const { return fkText; }
bool TField::IsNull() const { return true; }
int TField::AsInteger() const { return 0; }
AnsiString TField::AsString() const { return ""; }
double TField::AsFloat() const { return 0; }
Variant TField::AsVariant() const { return Variant::null(); }
TDateTime TField::AsDateTime() const { return 0; }

TASQLite3DB::TASQLite3DB() = default;
TASQLite3DB::~TASQLite3DB() { Close(); }
void TASQLite3DB::Open() { throw EDatabaseError("not implemented"); }
void TASQLite3DB::Close() { if (FDb) { sqlite3_close(FDb); FDb = nullptr; } }

TASQLite3Query::TASQLite3Query(TASQLite3DB* connection) : Connection(connection) {}
TASQLite3Query::~TASQLite3Query() = default;
void TASQLite3Query::Open() { throw EDatabaseError("not implemented"); }
void TASQLite3Query::Close() { FResult.reset(); }
bool TASQLite3Query::Active() const { return FResult != nullptr; }
void TASQLite3Query::First() { FRow = 0; }
void TASQLite3Query::Next() { ++FRow; }
bool TASQLite3Query::Eof() const { return true; }
int TASQLite3Query::RecordCount() const { return 0; }
int TASQLite3Query::FieldCount() const { return 0; }
TField& TASQLite3Query::FieldByName(const AnsiString& name) { throw EDatabaseError("Field '" + name + "' not found"); }
TField& TASQLite3Query::Fields(int index) { throw EListError("List index out of bounds (" + std::to_string(index) + ")"); }
