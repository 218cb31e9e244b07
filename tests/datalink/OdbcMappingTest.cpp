// Mapping a data link onto an ODBC connection string: every form of "Data Source", the
// providers, the login, and the links that cannot be mapped.
#include <gtest/gtest.h>
#include "platform/datalink/DataLink.h"

namespace {

const char* const kFreeTds = ";TDS_Version=7.4;ClientCharset=UTF-8";

struct MapCase {
    const char* init;
    std::string odbc;
};

TEST(OdbcMapping, DataSourceForms) {
    const std::string head = "DRIVER={FreeTDS};";
    const std::string login = ";UID=sa;PWD=pw";
    const MapCase cases[] = {
        {"Data Source=db1", head + "SERVER=db1" + login + kFreeTds},
        {"Data Source=db1,1444", head + "SERVER=db1;PORT=1444" + login + kFreeTds},
        {"Data Source= db1 , 1444 ", head + "SERVER=db1;PORT=1444" + login + kFreeTds},
        {"Data Source=tcp:db1,1444", head + "SERVER=db1;PORT=1444" + login + kFreeTds},
        {"Data Source=TCP:10.0.0.5", head + "SERVER=10.0.0.5" + login + kFreeTds},
        {"Data Source=db1\\SQLEXPRESS", head + "SERVER=db1\\SQLEXPRESS" + login + kFreeTds},
        {"Data Source=db1\\SQLEXPRESS,1500", head + "SERVER=db1;PORT=1500" + login + kFreeTds},
        {"Data Source=.", head + "SERVER=127.0.0.1" + login + kFreeTds},
        {"Data Source=(local)", head + "SERVER=127.0.0.1" + login + kFreeTds},
        {"Data Source=.\\SQLEXPRESS", head + "SERVER=127.0.0.1\\SQLEXPRESS" + login + kFreeTds},
        {"Data Source=(LOCAL),1433", head + "SERVER=127.0.0.1;PORT=1433" + login + kFreeTds},
        {"Data Source=", head + "SERVER=127.0.0.1" + login + kFreeTds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.init);
        TDataLink link = TDataLink::ParseInitString(std::string("Provider=SQLOLEDB.1;") + c.init + ";User ID=sa;Password=pw");
        EXPECT_EQ(OdbcConnectionString(link), c.odbc);
    }
}

TEST(OdbcMapping, ProvidersLoginAndDatabase) {
    const MapCase cases[] = {
        {"Provider=SQLOLEDB;Data Source=h;Initial Catalog=kvelmora;User ID=sa;Password=pw",
         std::string("DRIVER={FreeTDS};SERVER=h;DATABASE=kvelmora;UID=sa;PWD=pw") + kFreeTds},
        {"Provider=sqlncli11.1;Data Source=h;Database=db",
         std::string("DRIVER={FreeTDS};SERVER=h;DATABASE=db") + kFreeTds},
        {"Provider=MSOLEDBSQL19;Data Source=h;User ID=sa;Password=pw",
         std::string("DRIVER={FreeTDS};SERVER=h;UID=sa;PWD=pw") + kFreeTds},
        // values that would end or confuse an ODBC item go in braces, "}" doubled
        {"Provider=SQLOLEDB.1;Data Source=h;User ID=Jan Novák;Password='a;b}c'",
         std::string("DRIVER={FreeTDS};SERVER=h;UID=Jan Novák;PWD={a;b}}c}") + kFreeTds},
        {"Provider=SQLOLEDB.1;Data Source=h;Password=\" lead\"", std::string("DRIVER={FreeTDS};SERVER=h;PWD={ lead}") + kFreeTds},
        // a trusted login sends no user or password
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=h;User ID=sa;Password=pw",
         std::string("DRIVER={FreeTDS};SERVER=h;Trusted_Connection=Yes") + kFreeTds},
        // a named ODBC driver gets SQL Server's own server forms and no FreeTDS settings
        {"Provider=MSOLEDBSQL;Driver={ODBC Driver 18 for SQL Server};Data Source=tcp:h,1433;User ID=sa;Password=pw;"
         "Use Encryption for Data=True;Trust Server Certificate=True",
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER=tcp:h,1433;UID=sa;PWD=pw;Encrypt=yes;TrustServerCertificate=yes"},
        {"Provider=SQLOLEDB;Driver=ODBC Driver 17 for SQL Server;Data Source=h\\INST",
         "DRIVER={ODBC Driver 17 for SQL Server};SERVER=h\\INST"},
        {"Provider=MSDASQL.1;Driver={FreeTDS};Data Source=h,1433;User ID=sa;Password=pw",
         std::string("DRIVER={FreeTDS};SERVER=h;PORT=1433;UID=sa;PWD=pw") + kFreeTds},
        {"Provider=MSDASQL.1;Extended Properties=\"DRIVER={FreeTDS};SERVER=h;PORT=1433\";User ID=sa;Password=pw;Initial Catalog=k",
         std::string("DRIVER={FreeTDS};SERVER=h;PORT=1433;DATABASE=k;UID=sa;PWD=pw") + kFreeTds},
        {"Provider=MSDASQL;Extended Properties=\"DSN=target;UID=u;PWD=p\"", "DSN=target;UID=u;PWD=p"},
        // the other names SQL Server's providers accept
        {"Provider=SQLNCLI11;Server=h,1500;Database=k;UID=sa;PWD=pw",
         std::string("DRIVER={FreeTDS};SERVER=h;PORT=1500;DATABASE=k;UID=sa;PWD=pw") + kFreeTds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.init);
        EXPECT_EQ(OdbcConnectionString(TDataLink::ParseInitString(c.init)), c.odbc);
    }
}

TEST(OdbcMapping, UnmappableLinksFailClearlyWithoutThePassword) {
    struct Case { const char* init; const char* messagePart; };
    const Case cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb;Password=Pw0rd!x", "Microsoft.Jet.OLEDB.4.0"},
        {"Data Source=h;Password=Pw0rd!x", "no provider"},
        {"Provider=SQLOLEDB.1;Data Source=(localdb)\\MSSQLLocalDB;Password=Pw0rd!x", "LocalDB"},
        {"Provider=SQLOLEDB.1;Data Source=h,port;Password=Pw0rd!x", "port"},
        {"Provider=SQLOLEDB.1;Data Source=h,70000;Password=Pw0rd!x", "port"},
        {"Provider=SQLOLEDB.1;Data Source=h,0;Password=Pw0rd!x", "port"},
        {"Provider=SQLOLEDB.1;Data Source=np:\\\\h\\pipe\\sql\\query;Password=Pw0rd!x", "named pipes"},
        {"Provider=MSDASQL;Data Source=h;Password=Pw0rd!x", "no ODBC driver"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.init);
        try {
            OdbcConnectionString(TDataLink::ParseInitString(c.init));
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.Message()).find(c.messagePart), std::string::npos) << e.Message();
            EXPECT_EQ(std::string(e.Message()).find("Pw0rd"), std::string::npos) << e.Message();
        }
    }
}

}  // namespace
