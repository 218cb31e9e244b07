// The mapping of the prematerial table: the second table copy of an import run.
#include "TableMapping.h"

// Answers the prematerial mapping.  Its statements have a blank before "values(".
const TTableMapping& PrematerialMapping() {
    static const TTableMapping mapping{
        "prematerial",
        "import tabulky prematerial",
        "select * from prematerial",
        "SET IDENTITY_INSERT dbo.prematerial ON",
        "SET IDENTITY_INSERT dbo.prematerial OFF",
        {"insert into prematerial (id,kod,nazev,cena,udaj1,udaj2) values(:idp,:kodp,:nazevp,:cenap,:udaj1p,:udaj2p)"},
        true,
        {"insert into prematerial (id,kod,nazev,cena,udaj1,udaj2) values("},
        {
            {"id",    "idp",    ftInteger, srInteger, 0, lrPlainNumber},
            {"kod",   "kodp",   ftString,  srString,  1, lrQuotedText},
            {"nazev", "nazevp", ftString,  srString,  2, lrQuotedText},
            {"cena",  "cenap",  ftFloat,   srFloat,   3, lrDecimalNumber},
            {"udaj1", "udaj1p", ftString,  srString,  4, lrQuotedText},
            {"udaj2", "udaj2p", ftString,  srString,  5, lrClosingQuotedText},
        },
    };
    return mapping;
}
