// The OLE DB init string: how items, quotes and blanks are read, how a link writes one
// back, and the copy without the password that an open connection reports.
#include <gtest/gtest.h>
#include "platform/datalink/DataLink.h"

namespace {

struct ParseCase {
    const char* text;
    std::vector<std::pair<AnsiString, AnsiString>> expected;
};

TEST(InitString, ReadsItemsQuotesAndBlanks) {
    const ParseCase cases[] = {
        {"Provider=SQLOLEDB.1;Data Source=srv", {{"Provider", "SQLOLEDB.1"}, {"Data Source", "srv"}}},
        {"  User ID = sa ;  Password=  x y  ", {{"User ID", "sa"}, {"Password", "x y"}}},
        {"Password=\"a;b\"\"c\";X=1", {{"Password", "a;b\"c"}, {"X", "1"}}},
        {"Password='it''s;here' ;X=1", {{"Password", "it's;here"}, {"X", "1"}}},
        {"Password=\" padded \"", {{"Password", " padded "}}},
        {";;A=1;;;B=;", {{"A", "1"}, {"B", ""}}},
        {"Key==Odd=v=w", {{"Key=Odd", "v=w"}}},
        {"a=1;A=2;b=3", {{"a", "2"}, {"b", "3"}}},   // a later item replaces an earlier one in place
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TDataLink::ParseInitString(c.text).Properties, c.expected);
    }
}

TEST(InitString, KeysCompareWithoutCase) {
    TDataLink link = TDataLink::ParseInitString("Initial Catalog=kvelmora;USER ID=sa");
    EXPECT_EQ(link.Get("initial catalog"), "kvelmora");
    EXPECT_EQ(link.Get("User ID"), "sa");
    EXPECT_EQ(link.Get("Missing"), "");
    link.Set("user id", "novak");
    link.Remove("INITIAL CATALOG");
    EXPECT_EQ(link.InitString(true), "USER ID=novak");
}

TEST(InitString, MalformedTextFailsWithoutShowingIt) {
    const char* cases[] = {
        "Provider=SQLOLEDB;Password=\"S3cr3tPw;unclosed",
        "Provider=SQLOLEDB;S3cr3tPw",
        "Provider=SQLOLEDB;=S3cr3tPw",
        "Password='S3cr3tPw' trailing",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            TDataLink::ParseInitString(text);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.Message()).find("S3cr3tPw"), std::string::npos) << e.Message();
        }
    }
}

TEST(InitString, WritesValuesSoTheyReadBackTheSame) {
    TDataLink link;
    link.Set("Provider", "SQLOLEDB.1");
    link.Set("Password", "a;b\"c'd");
    link.Set("User ID", " spaced ");
    link.Set("Workstation ID", "\"quoted\"");
    link.Set("Odd=Key", "v");
    link.Set("Data Source", "srv,1433");
    EXPECT_EQ(TDataLink::ParseInitString(link.InitString(true)).Properties, link.Properties);
    EXPECT_EQ(link.InitString(false).find("Password"), std::string::npos);
    EXPECT_EQ(link.InitString(false).find("a;b"), std::string::npos);
}

TEST(InitString, ReportedCopyDropsOnlyThePassword) {
    struct Case { const char* raw; const char* reported; };
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Password=pw1;Data Source=(localdb)\\v11.0",
         "Provider=SQLOLEDB.1;Data Source=(localdb)\\v11.0"},
        // the bytes around other items stay as written, blanks around "=" included
        {"Provider=SQLOLEDB.1;Persist Security Info=True;PASSWORD = \"p;w\" ;Data Source = (localdb)\\x;",
         "Provider=SQLOLEDB.1;Persist Security Info=True;Data Source = (localdb)\\x;"},
        {"Data Source=srv;Password=last", "Data Source=srv;"},
        {"Password=first;Data Source=srv", "Data Source=srv"},
        {"Provider=MSDASQL;Extended Properties=\"DRIVER={FreeTDS};PWD={p}}w};SERVER=h\"",
         "Provider=MSDASQL;Extended Properties=\"DRIVER={FreeTDS};SERVER=h\""},
        {"Provider=SQLOLEDB;Data Source=srv", "Provider=SQLOLEDB;Data Source=srv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(InitStringWithoutPassword(c.raw), c.reported);
    }
}

TEST(InitString, ReportedCopyOfMalformedTextIsEmpty) {
    EXPECT_EQ(InitStringWithoutPassword("Data Source=srv;Password=\"secret;"), "");
}

}  // namespace
