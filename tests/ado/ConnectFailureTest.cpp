// Connections that cannot open, with no server needed: every one raises an error whose
// message names the cause and never holds the password, and leaves the connection closed.
#include <gtest/gtest.h>
#include "platform/ado/ADODB.h"
#include "tests/support/StandinProcess.h"
#include "UdlFixture.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const std::string kSecret = "Heslo;Tajne}77";

// A loopback port that nothing listens on.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

class ConnectFailure : public ::testing::Test {
protected:
    void SetUp() override {
        FormatSettings = CzechFormatSettings();
        dir = MakeTempDir("ado-connect");
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Opens through "FILE NAME=" and answers the error's message.
    std::string OpenFails(TADOConnection& c) {
        c.SetConnectionString("FILE NAME=" + dir + "/mssql.udl");
        try {
            c.Open();
        } catch (const Exception& e) {
            EXPECT_FALSE(c.Connected());
            return e.Message();
        }
        ADD_FAILURE() << "the connection opened";
        return "";
    }
    std::string dir;
};

TEST_F(ConnectFailure, BadDataLinkFiles) {
    struct Case { const char* name; std::string init; const char* messagePart; };
    const std::string login = ";User ID=sa;Password=\"" + kSecret + "\"";
    const Case cases[] = {
        {"unknown provider", "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=x" + login, "Microsoft.ACE.OLEDB.12.0"},
        {"LocalDB", "Provider=SQLOLEDB.1;Data Source=(localdb)\\MSSQLLocalDB" + login, "LocalDB"},
        {"bad port", "Provider=SQLOLEDB.1;Data Source=127.0.0.1,99999" + login, "port"},
        {"unreachable port", "Provider=SQLOLEDB.1;Data Source=127.0.0.1," + std::to_string(ClosedPort()) + login, ""},
        {"trusted login", "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=127.0.0.1," +
                              std::to_string(ClosedPort()) + login, "Kerberos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteUdl(dir, c.init);
        TADOConnection conn;
        std::string m = OpenFails(conn);
        EXPECT_NE(m.find(c.messagePart), std::string::npos) << m;
        EXPECT_EQ(m.find("Heslo"), std::string::npos) << m;
        EXPECT_EQ(conn.ConnectionString().find("Heslo"), std::string::npos);
    }
}

TEST_F(ConnectFailure, MissingAndEmptyFiles) {
    TADOConnection conn;
    EXPECT_NE(OpenFails(conn).find("does not exist"), std::string::npos);
    std::ofstream(dir + "/mssql.udl").close();
    EXPECT_NE(OpenFails(conn).find("is empty"), std::string::npos);
}

TEST_F(ConnectFailure, NothingSetOrClosed) {
    TADOConnection conn;
    EXPECT_THROW(conn.Open(), EDatabaseError);
    EXPECT_THROW(conn.Execute("select 1"), EOleException);
    EXPECT_THROW(conn.BeginTrans(), EOleException);
    EXPECT_THROW(conn.CommitTrans(), EOleException);
    EXPECT_FALSE(conn.InTransaction());
    conn.Close();   // closing a closed connection does nothing
    TADOQuery q(&conn);
    q.SQL.SetText("insert into t values(1)");
    EXPECT_THROW(q.ExecSQL(), EOleException);
}

}  // namespace
