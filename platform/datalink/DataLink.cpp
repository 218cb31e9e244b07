// Early placeholder of the data-link layer so that others can link; filled in next.
#include "DataLink.h"

AnsiString TDataLink::Get(const AnsiString&) const { return ""; }
void TDataLink::Set(const AnsiString&, const AnsiString&) {}
void TDataLink::Remove(const AnsiString&) {}
AnsiString TDataLink::InitString(bool) const { return ""; }
TDataLink TDataLink::ParseInitString(const AnsiString&) { return {}; }
TDataLink ReadDataLinkFile(const AnsiString&) { throw EDatabaseError("not implemented yet"); }
void WriteDataLinkFile(const AnsiString&, const TDataLink&) { throw EDatabaseError("not implemented yet"); }
AnsiString OdbcConnectionString(const TDataLink&) { throw EDatabaseError("not implemented yet"); }
