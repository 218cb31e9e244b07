// The mapping of the material table: the first table copy of an import run.
#include "TableMapping.h"

// Answers the material mapping.  `pocet` is written as a decimal number in literal mode,
// like `cena`: as a plain number under a decimal comma a fractional count would split
// into two values and the whole row would be lost.
const TTableMapping& MaterialMapping() {
    static const TTableMapping mapping{
        "material",
        "import tabulky material",
        "select * from material",
        "SET IDENTITY_INSERT dbo.material ON",
        "SET IDENTITY_INSERT dbo.material OFF",
        {"insert into material (id,cislozakazky,kod,nazev,seriovecislo,cena,pocet,udaj1,udaj2)values(:idp,:cislozakazkyp,:kodp,:nazevp,:seriovecislop,:cenap,:pocetp,:udaj1p,:udaj2p)"},
        true,
        {"insert into material (id,cislozakazky,kod,nazev,seriovecislo,cena,pocet,udaj1,udaj2)values("},
        {
            {"id",           "idp",           ftInteger, srInteger, 0, lrPlainNumber},
            {"cislozakazky", "cislozakazkyp", ftInteger, srInteger, 1, lrPlainNumber},
            {"kod",          "kodp",          ftString,  srString,  2, lrQuotedText},
            {"nazev",        "nazevp",        ftString,  srString,  3, lrQuotedText},
            {"seriovecislo", "seriovecislop", ftString,  srString,  4, lrQuotedText},
            {"cena",         "cenap",         ftFloat,   srFloat,   5, lrDecimalNumber},
            {"pocet",        "pocetp",        ftFloat,   srFloat,   6, lrDecimalNumber},
            {"udaj1",        "udaj1p",        ftString,  srString,  7, lrQuotedText},
            {"udaj2",        "udaj2p",        ftString,  srString,  8, lrClosingQuotedText},
        },
    };
    return mapping;
}
