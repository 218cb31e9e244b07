// The mapping of the customers table zakaznici: the third table copy of an import run.
#include "TableMapping.h"

// Answers the zakaznici mapping.  The parameter-mode statement is two lines added one
// after the other, and `pico` is a 0/1 flag worked out from source position 14 in both
// modes (never looked up by name).
const TTableMapping& ZakazniciMapping() {
    static const TTableMapping mapping{
        "zakaznici",
        "import tabulky zakaznici",
        "select * from zakaznici",
        "SET IDENTITY_INSERT dbo.zakaznici ON",
        "SET IDENTITY_INSERT dbo.zakaznici OFF",
        {"insert into zakaznici (id,nazevfirmy,jmeno,telefon,mobil,skype,email,icq,www,ulice,obec,psc,ico,dico,pico,poznamka,udaj1,udaj2,udaj3)",
         " values(:idp,:nazevfirmyp,:jmenop,:telefonp,:mobilp,:skypep,:emailp,:icqp,:wwwp,:ulicep,:obecp,:pscp,:icop,:dicop,:picop,:poznamkap,:udaj1p,:udaj2p,:udaj3p)"},
        false,
        {"insert into zakaznici (id,nazevfirmy,jmeno,telefon,mobil,skype,email,icq,www,ulice,obec,psc,ico,dico,pico,poznamka,udaj1,udaj2,udaj3) values("},
        {
            {"id",         "idp",         ftInteger, srInteger,  0,  lrPlainNumber},
            {"nazevfirmy", "nazevfirmyp", ftString,  srString,   1,  lrQuotedText},
            {"jmeno",      "jmenop",      ftString,  srString,   2,  lrQuotedText},
            {"telefon",    "telefonp",    ftString,  srString,   3,  lrQuotedText},
            {"mobil",      "mobilp",      ftString,  srString,   4,  lrQuotedText},
            {"skype",      "skypep",      ftString,  srString,   5,  lrQuotedText},
            {"email",      "emailp",      ftString,  srString,   6,  lrQuotedText},
            {"icq",        "icqp",        ftString,  srString,   7,  lrQuotedText},
            {"www",        "wwwp",        ftString,  srString,   8,  lrQuotedText},
            {"ulice",      "ulicep",      ftString,  srString,   9,  lrQuotedText},
            {"obec",       "obecp",       ftString,  srString,   10, lrQuotedText},
            {"psc",        "pscp",        ftString,  srString,   11, lrQuotedText},
            {"ico",        "icop",        ftString,  srString,   12, lrQuotedText},
            {"dico",       "dicop",       ftString,  srString,   13, lrQuotedText},
            {"pico",       "picop",       ftInteger, srPicoFlag, 14, lrFlagDigit},
            {"poznamka",   "poznamkap",   ftString,  srString,   15, lrQuotedText},
            {"udaj1",      "udaj1p",      ftString,  srString,   16, lrQuotedText},
            {"udaj2",      "udaj2p",      ftString,  srString,   17, lrQuotedText},
            {"udaj3",      "udaj3p",      ftString,  srString,   18, lrClosingQuotedText},
        },
    };
    return mapping;
}
