// Stand-in for the SQLite source layer while the real one is not in the tree.
#include "platform/asqlite3/ASQLite3.h"

struct TASQLite3Query::Result {};

TASQLite3DB::TASQLite3DB() = default;
TASQLite3DB::~TASQLite3DB() = default;
void TASQLite3DB::Open() { throw EDatabaseError("the SQLite source layer is not built yet"); }
void TASQLite3DB::Close() {}

TASQLite3Query::TASQLite3Query(TASQLite3DB* connection) : Connection(connection) {}
TASQLite3Query::~TASQLite3Query() = default;
