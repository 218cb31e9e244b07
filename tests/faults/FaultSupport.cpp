// Helpers of the fault tests (FaultSupport.h).
#include "FaultSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>
#include "SystemFixture.h"

extern char** environ;

std::string ProgramRun::Describe() const {
    std::ostringstream s;
    if (timedOut) s << "timed out";
    else if (exited) s << "exit " << code;
    else s << "signal " << signal;
    s << "\n--- stdout ---\n" << out.substr(0, 4000) << "\n--- stderr ---\n" << err.substr(0, 4000);
    return s.str();
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, int timeoutSeconds,
                      const std::function<void(const std::string& err)>& watch) {
    ProgramRun run;
    const std::string outPath = MakeTempDir("faults-run");
    const std::string stdoutFile = outPath + "/out", stderrFile = outPath + "/err";

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string item = *e;
        if (item.rfind("DISPLAY=", 0) == 0 || item.rfind("WAYLAND_DISPLAY=", 0) == 0 || item.rfind("QT_QPA_PLATFORM=", 0) == 0)
            continue;
        env.push_back(item);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        run.err = std::string("cannot start the program: ") + std::strerror(rc);
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.timedOut = true;
            break;
        }
        if (watch) watch(ReadBytes(stderrFile));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!run.timedOut) {
        run.exited = WIFEXITED(status);
        if (run.exited) run.code = WEXITSTATUS(status);
        else if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    }
    run.out = ReadBytes(stdoutFile);
    run.err = ReadBytes(stderrFile);
    std::filesystem::remove_all(outPath);
    return run;
}

std::string MakeProgramFolder(const StandinProcess& server) {
    namespace fs = std::filesystem;
    std::string folder = MakeTempDir("faults-program");
    fs::copy_file(PROGRAM_PATH, folder + "/kvelmora-migrate");
    fs::copy_file(std::string(SOURCE_DIR) + "/resources/schemams.sql", folder + "/schemams.sql");
    server.WriteUdl(folder);
    return folder;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void SqliteExec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << "fixture SQL failed: " << (error ? error : "?");
        sqlite3_free(error);
    }
    sqlite3_close(db);
}

std::string V2Rows(int perTable, int firstId) {
    std::string sql;
    for (int i = firstId; i < firstId + perTable; ++i) {
        const std::string n = std::to_string(i);
        sql += "INSERT INTO material VALUES(" + n + ", " + std::to_string(1000 + i) + ", 'K-" + n + "', 'nazev " + n +
               "', 'SN " + n + "', 12.5, 2, 'a', 'b');";
        sql += "INSERT INTO prematerial VALUES(" + n + ", 'P-" + n + "', 'pre " + n + "', 0.75, 'ks', '');";
        sql += "INSERT INTO zakaznici VALUES(" + n + ", 'firma " + n + "', 'jmeno " + n +
               "', '+420 1', '604', NULL, 'e@example.cz', NULL, 'www', 'ulice', 'obec', '470 01', '123', 'CZ1', '1', "
               "'pozn', NULL, NULL, NULL);";
        sql += "INSERT INTO users VALUES(" + n + ", 'user " + n + "', 'heslo', '1', '2009-11-02 08:15:00', NULL, NULL);";
        sql += OpravyInsert(i);
    }
    return sql;
}

std::string Mutate(const std::string& bytes, int pageSize, std::mt19937& rng, std::string& what) {
    std::string m = bytes;
    const size_t pages = std::max<size_t>(1, m.size() / pageSize);
    auto pick = [&](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    std::ostringstream s;
    switch (pick(4)) {
    case 0: {   // a few random bytes replaced anywhere
        const size_t flips = 1 + pick(16);
        s << "flipped";
        for (size_t k = 0; k < flips; ++k) {
            size_t at = pick(m.size());
            m[at] = static_cast<char>(pick(256));
            s << " " << at;
        }
        break;
    }
    case 1: {   // bytes replaced inside one page past the header page, where the rows lie
        const size_t page = pages > 1 ? 1 + pick(pages - 1) : 0;
        const size_t flips = 1 + pick(8);
        s << "page " << page << " bytes";
        for (size_t k = 0; k < flips; ++k) {
            size_t at = page * pageSize + pick(pageSize);
            if (at < m.size()) m[at] = static_cast<char>(pick(256));
            s << " " << at;
        }
        break;
    }
    case 2: {   // cut off at a random length
        const size_t length = pick(m.size());
        m.resize(length);
        s << "truncated to " << length;
        break;
    }
    default: {  // one page copied over another, or a run of pages cut out
        const size_t from = pick(pages), to = pick(pages);
        if (pick(2) == 0) {
            m.replace(to * pageSize, pageSize, bytes.substr(from * pageSize, pageSize));
            s << "page " << from << " copied over page " << to;
        } else {
            const size_t count = 1 + pick(std::max<size_t>(1, pages - from));
            m.erase(from * pageSize, count * pageSize);
            s << count << " pages cut at page " << from;
        }
        break;
    }
    }
    what = s.str();
    return m;
}

std::string LiteralModeText(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    std::string t;
    for (size_t i = begin; i < end; ++i)
        if (text[i] != '\'' && text[i] != '"') t += text[i];
    return t;
}
