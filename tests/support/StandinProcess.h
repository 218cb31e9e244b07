// Starts the SQL Server stand-in for one test suite: a free loopback port, a fresh data
// folder (or memory), one login with a random password kept in a 0600 file.
#pragma once
#include <string>
#include <sys/types.h>

class StandinProcess {
public:
    // dataDir empty: a new temporary folder; inMemory: no --data at all.
    explicit StandinProcess(bool inMemory = false, std::string extraArgs = "");
    ~StandinProcess();   // SIGTERM, then waits

    int Port() const { return port_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }
    const std::string& DataDir() const { return dataDir_; }
    pid_t Pid() const { return pid_; }

    // An ODBC connection string for the FreeTDS driver; database may be empty.
    std::string OdbcConnectionString(const std::string& database = "") const;
    // An OLE DB init string as a data-link file holds it.
    std::string InitString(const std::string& database = "") const;
    // Writes <folder>/mssql.udl (UTF-16LE with BOM) pointing at this server.
    void WriteUdl(const std::string& folder, const std::string& database = "") const;

    void Kill();      // SIGKILL: the server dies with connections open
    void Restart();   // starts again on the same port and data folder

private:
    void Start(int port);
    bool inMemory_;
    std::string extraArgs_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string user_ = "sa";
    std::string password_;
    std::string dataDir_;
    std::string workDir_;
};

// Runs a command line, returns its exit status; output captured in `out` (stdout+stderr).
int RunCapture(const std::string& command, std::string& out);
// A new empty temporary folder, ending without '/'.
std::string MakeTempDir(const std::string& prefix);
