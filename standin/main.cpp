// mssql-standin: a SQL Server stand-in for tests, a TDS 7.4 server on 127.0.0.1 whose
// storage is SQLite.  One SQL login, given on the command line and in a password file.
#include "engine/Engine.h"
#include "tds/Collation.h"
#include "tds/Server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

/* The options, for --help and for a wrong command line. */
void Usage() {
    fprintf(stderr,
            "usage: mssql-standin --port N --user NAME --password-file FILE [--data DIR] [--collation NAME]\n"
            "  --port N            TCP port on 127.0.0.1 (0 picks a free one)\n"
            "  --user NAME         the one SQL login\n"
            "  --password-file F   its password: the first line of F\n"
            "  --data DIR          one SQLite file per database in DIR (default: all in memory)\n"
            "  --collation NAME    the server collation (default Czech_CI_AS)\n");
}

void OnSignal(int) { standin::tds::Server::Stop(); }

/* The first line of the password file, without its line end. */
bool ReadPassword(const std::string& path, std::string& password) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::getline(in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return true;
}

}  // namespace

/* Checks the options (no built-in login), creates the engine, listens, and serves
** until SIGTERM or SIGINT. */
int main(int argc, char** argv) {
    int port = -1;
    std::string user, passwordFile, dataDir, collationName = "Czech_CI_AS";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                fprintf(stderr, "mssql-standin: %s needs a value\n", arg.c_str());
                exit(2);
            }
            return argv[++i];
        };
        if (arg == "--port") port = atoi(value().c_str());
        else if (arg == "--user") user = value();
        else if (arg == "--password-file") passwordFile = value();
        else if (arg == "--data") dataDir = value();
        else if (arg == "--collation") collationName = value();
        else if (arg == "--help" || arg == "-h") { Usage(); return 0; }
        else {
            fprintf(stderr, "mssql-standin: unknown option %s\n", arg.c_str());
            Usage();
            return 2;
        }
    }
    if (port < 0 || port > 65535) {
        fprintf(stderr, "mssql-standin: --port is required (0 picks a free port)\n");
        return 2;
    }
    if (user.empty() || passwordFile.empty()) {
        fprintf(stderr, "mssql-standin: --user and --password-file are required; there is no built-in login\n");
        return 2;
    }
    std::string password;
    if (!ReadPassword(passwordFile, password)) {
        fprintf(stderr, "mssql-standin: cannot read the password file %s\n", passwordFile.c_str());
        return 2;
    }
    if (password.empty()) {
        fprintf(stderr, "mssql-standin: the first line of %s is empty; a password is required\n", passwordFile.c_str());
        return 2;
    }
    auto collation = standin::tds::FindCollation(collationName);
    if (!collation) {
        fprintf(stderr, "mssql-standin: unknown collation %s (try Czech_CI_AS or Latin1_General_CI_AS)\n", collationName.c_str());
        return 2;
    }
    auto codePage = standin::tds::CodePage::Get(collation->codePage);
    if (!codePage) {
        fprintf(stderr, "mssql-standin: iconv does not know code page %d\n", collation->codePage);
        return 2;
    }

    try {
        standin::EngineOptions options;
        options.dataDir = dataDir;
        options.collation = collation->name;
        options.codePage = collation->codePage;
        std::unique_ptr<standin::Engine> engine = standin::Engine::Create(options);

        standin::tds::ServerConfig config;
        config.user = user;
        config.password = password;
        config.collation = *collation;
        config.codePage = codePage;
        char host[256] = "localhost";
        gethostname(host, sizeof host - 1);
        config.serverName = host;

        standin::tds::Server server(*engine, config);
        // Signals only ask the accept loop to stop; the connections end from there.
        struct sigaction action{};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        signal(SIGPIPE, SIG_IGN);
        int actualPort = server.Listen(port);
        printf("mssql-standin listening on 127.0.0.1:%d\n", actualPort);
        fflush(stdout);
        server.Run();
    } catch (const std::exception& e) {
        fprintf(stderr, "mssql-standin: %s\n", e.what());
        return 1;
    }
    return 0;
}
