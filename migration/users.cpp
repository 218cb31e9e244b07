// The mapping of the users table: the fourth table copy of an import run.
#include "TableMapping.h"

// Answers the users mapping.  Its identity column is `userid`, its identity-off
// statement says "Off", `pridan` is read with AsVariant so that a missing date stays
// NULL, and the password line (the fourth of a literal-mode statement) never reaches
// the error log.
const TTableMapping& UsersMapping() {
    static const TTableMapping mapping{
        "users",
        "import tabulky users",
        "select * from users",
        "SET IDENTITY_INSERT dbo.users ON",
        "SET IDENTITY_INSERT dbo.users Off",
        {"insert into users (userid,uzivatel,heslo,typ,pridan,udaj1,udaj2) values(:useridp,:uzivatelp,:heslop,:typp,:pridanp,:udaj1p,:udaj2p)"},
        true,
        {"insert into users (userid,uzivatel,heslo,typ,pridan,udaj1,udaj2) values("},
        {
            {"userid",   "useridp",   ftInteger,  srInteger, 0, lrPlainNumber},
            {"uzivatel", "uzivatelp", ftString,   srString,  1, lrQuotedText},
            {"heslo",    "heslop",    ftString,   srString,  2, lrQuotedText},
            {"typ",      "typp",      ftString,   srString,  3, lrQuotedText},
            {"pridan",   "pridanp",   ftDateTime, srVariant, 4, lrQuotedText},
            {"udaj1",    "udaj1p",    ftString,   srString,  5, lrQuotedText},
            {"udaj2",    "udaj2p",    ftString,   srString,  6, lrClosingQuotedText},
        },
        3,
    };
    return mapping;
}
