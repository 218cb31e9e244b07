// Broken connection settings: the data-link file missing, empty, in an encoding it
// cannot have, naming a provider or driver that does not exist, a port where no server
// listens, a wrong password.  Each ends in the connect message, without a crash, and the
// password appears in no output: not on the terminal, not in a message box, not in the
// error log.
#include <arpa/inet.h>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include "FaultSupport.h"
#include "SystemFixture.h"

namespace {

const char* const ConnectMessage = "Nejde se připojit k databázi MSSQL";

// The settings of a data-link file in UTF-32 (little-endian, with its byte-order mark).
std::string Utf32Udl(const std::string& init) {
    std::string text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + init + "\r\n";
    std::string b("\xFF\xFE\0\0", 4);
    for (unsigned char c : text) b += std::string{static_cast<char>(c), '\0', '\0', '\0'};
    return b;
}

// A loopback port on which nothing listens.
int ClosedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// The bytes of a data-link file as Windows writes it, from an init string.
std::string Utf16Udl(const std::string& init) {
    std::string text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + init + "\r\n", b = "\xFF\xFE";
    for (unsigned char c : text) { b += static_cast<char>(c); b += '\0'; }
    return b;
}

struct BrokenLink {
    const char* name;
    // The file's bytes, from the server; nullopt-like empty name = no file at all.
    std::function<std::string(const StandinProcess&)> bytes;
    bool present = true;
};

const std::string WrongPassword = "Qx7-wrongPass-Rk2";

std::vector<BrokenLink> Cases() {
    return {
        {"missing", [](const StandinProcess&) { return std::string(); }, false},
        {"empty", [](const StandinProcess&) { return std::string(); }},
        {"UTF-16 in the wrong byte order",
         [](const StandinProcess& s) {
             std::string text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + s.InitString() + "\r\n";
             std::string b = "\xFF\xFE";
             for (unsigned char c : text) { b += '\0'; b += static_cast<char>(c); }
             return b;
         }},
        {"random bytes",
         [](const StandinProcess& s) {
             std::mt19937 rng(42);
             std::string b;
             for (int i = 0; i < 400; ++i) b += static_cast<char>(rng() & 0xFF);
             return b.substr(0, 200) + s.Password() + b.substr(200);
         }},
        {"unknown provider",
         [](const StandinProcess& s) {
             std::string init = s.InitString();
             return Utf16Udl("Provider=Kvelmora.NoSuchProvider.1" + init.substr(init.find(';')));
         }},
        {"unknown ODBC driver", [](const StandinProcess& s) { return Utf16Udl(s.InitString() + ";Driver=NoSuchOdbcDriver"); }},
        {"wrong port",
         [](const StandinProcess& s) {
             std::string init = s.InitString();
             const std::string port = "," + std::to_string(s.Port());
             init.replace(init.find(port), port.size(), "," + std::to_string(ClosedPort()));
             return Utf16Udl(init);
         }},
        {"wrong password",
         [](const StandinProcess& s) {
             std::string init = s.InitString();
             init.replace(init.find(s.Password()), s.Password().size(), WrongPassword);
             return Utf16Udl(init);
         }},
    };
}

void PutLink(const BrokenLink& c, const StandinProcess& server, const std::string& folder) {
    const std::string path = folder + "/mssql.udl";
    std::filesystem::remove(path);
    if (c.present) WriteBytes(path, c.bytes(server));
}

void ExpectNoPassword(const std::string& text, const StandinProcess& server, const std::string& where) {
    EXPECT_EQ(text.find(server.Password()), std::string::npos) << where << ": " << text;
    EXPECT_EQ(text.find(WrongPassword), std::string::npos) << where << ": " << text;
}

class BrokenDataLink : public SystemTest {};

// In the window: the import and the empty-database command each show the connect
// message and nothing else; the window and the test's own terminal stay clean.
TEST_F(BrokenDataLink, WindowShowsTheConnectMessage) {
    const std::string source = MakeSource(V2AllTables() + V2Rows(2));
    for (const BrokenLink& c : Cases()) {
        SCOPED_TRACE(c.name);
        PutLink(c, *server, folder);
        boxes.clear();
        form->ErrorLogAppend("previous run");
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        Import(source);
        Click(&TForm1::prazdnadbbClick);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{ConnectMessage, ConnectMessage}));
        for (const TBox& box : boxes) EXPECT_EQ(U(box.Caption), "Chyba.");
        // The hidden connect command reports the failure itself, through the default
        // error report: one box, and no password in it either.
        Click(&TForm1::mssqlpripojitbClick);
        const std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(boxes.size(), 3u);
        EXPECT_FALSE(form->ADOConnection1.Connected());
        std::string all = out;
        for (const std::string& t : BoxTexts()) all += t + "\n";
        for (const std::string& l : LogLines()) all += l + "\n";
        all += U(form->ADOConnection1.ConnectionString());
        ExpectNoPassword(all, *server, "window");
    }
}

// As a process: exit 1 with the message on the terminal, for the import and for the
// empty-database command, and no password anywhere in what it wrote.
TEST_F(BrokenDataLink, ConsoleEndsWithTheConnectMessage) {
    const std::string programFolder = MakeProgramFolder(*server);
    const std::string source = MakeSource(V2AllTables() + V2Rows(2));
    for (const BrokenLink& c : Cases()) {
        SCOPED_TRACE(c.name);
        PutLink(c, *server, programFolder);
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--import", source},
                                                      std::vector<std::string>{"--empty", "--yes"}}) {
            ProgramRun run = RunProgram(programFolder + "/kvelmora-migrate", args, 60);
            EXPECT_TRUE(run.exited && run.code == 1) << args[0] << " " << run.Describe();
            EXPECT_NE(run.err.find(std::string("Chyba. ") + ConnectMessage), std::string::npos) << run.Describe();
            ExpectNoPassword(run.out + run.err, *server, args[0]);
        }
    }
    std::filesystem::remove_all(programFolder);
}

// A data-link file in UTF-32 holds its settings readably once the zero bytes are left
// out: the reader takes them, and the import runs against the server they name.
TEST_F(BrokenDataLink, Utf32FileIsReadAsItsSettings) {
    const std::string programFolder = MakeProgramFolder(*server);
    WriteBytes(programFolder + "/mssql.udl", Utf32Udl(server->InitString()));
    ProgramRun run = RunProgram(programFolder + "/kvelmora-migrate", {"--import", MakeSource(V2AllTables() + V2Rows(2))}, 60);
    EXPECT_TRUE(run.exited && run.code == 0) << run.Describe();
    ExpectNoPassword(run.out + run.err, *server, "UTF-32");
    EXPECT_EQ(Target()->Scalar("SELECT COUNT(*) FROM opravy"), OdbcClient::Value("2"));
    std::filesystem::remove_all(programFolder);
}

// A port where something takes the connection but never answers: the login gives up
// after the data link's "Connect Timeout", and the connect message follows.
TEST_F(BrokenDataLink, SilentListenerEndsAfterTheLoginTimeout) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 8), 0);   // the kernel completes the handshake; nobody reads
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string programFolder = MakeProgramFolder(*server);
    std::string init = server->InitString();
    const std::string port = "," + std::to_string(server->Port());
    init.replace(init.find(port), port.size(), "," + std::to_string(ntohs(a.sin_port)));
    WriteBytes(programFolder + "/mssql.udl", Utf16Udl(init + ";Connect Timeout=2"));
    ProgramRun run = RunProgram(programFolder + "/kvelmora-migrate", {"--import", MakeSource(V2AllTables())}, 60);
    close(listener);
    EXPECT_TRUE(run.exited && run.code == 1) << run.Describe();
    EXPECT_NE(run.err.find(std::string("Chyba. ") + ConnectMessage), std::string::npos) << run.Describe();
    ExpectNoPassword(run.out + run.err, *server, "silent listener");
    std::filesystem::remove_all(programFolder);
}

}  // namespace
