#include "StandinProcess.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

std::string MakeTempDir(const std::string& prefix) {
    std::string templ = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    return templ;
}

int RunCapture(const std::string& command, std::string& out) {
    out.clear();
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

StandinProcess::StandinProcess(bool inMemory, std::string extraArgs)
    : inMemory_(inMemory), extraArgs_(std::move(extraArgs)) {
    workDir_ = MakeTempDir("standin");
    if (!inMemory_) {
        dataDir_ = workDir_ + "/data";
        mkdir(dataDir_.c_str(), 0700);
    }
    std::random_device rd;
    const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (int i = 0; i < 16; ++i) password_ += alphabet[rd() % (sizeof alphabet - 1)];
    password_ += "!1a";
    std::string pwFile = workDir_ + "/password";
    int fd = open(pwFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write the password file");
    std::string line = password_ + "\n";
    if (write(fd, line.data(), line.size()) != (ssize_t)line.size()) throw std::runtime_error("short write");
    close(fd);
    Start(0);
}

StandinProcess::~StandinProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
    }
    std::string cmd = "rm -rf '" + workDir_ + "'";
    if (system(cmd.c_str()) != 0) { /* a leftover temporary folder is harmless */ }
}

void StandinProcess::Start(int port) {
    int pipefd[2];
    if (pipe(pipefd) != 0) throw std::runtime_error("pipe failed");
    std::string cmd = std::string("exec '") + STANDIN_PATH + "' --port " + std::to_string(port) +
                      " --user " + user_ + " --password-file '" + workDir_ + "/password'";
    if (!inMemory_) cmd += " --data '" + dataDir_ + "'";
    if (!extraArgs_.empty()) cmd += " " + extraArgs_;
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(pipefd[1], STDOUT_FILENO);
        close(pipefd[0]);
        close(pipefd[1]);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(pipefd[1]);
    // The first line says where it listens: "... 127.0.0.1:<port>".
    std::string line;
    char c;
    while (read(pipefd[0], &c, 1) == 1 && c != '\n') line += c;
    close(pipefd[0]);
    size_t colon = line.rfind(':');
    if (colon == std::string::npos) throw std::runtime_error("the stand-in did not start: " + line);
    port_ = std::atoi(line.c_str() + colon + 1);
    if (port_ <= 0) throw std::runtime_error("the stand-in did not start: " + line);
}

void StandinProcess::Kill() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

void StandinProcess::Restart() {
    Kill();
    for (int attempt = 0;; ++attempt) {
        try {
            Start(port_);
            return;
        } catch (const std::exception&) {
            if (attempt > 50) throw;
            usleep(100000);
        }
    }
}

std::string StandinProcess::OdbcConnectionString(const std::string& database) const {
    std::string s = "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(port_) +
                    ";UID=" + user_ + ";PWD={" + password_ + "};TDS_Version=7.4;ClientCharset=UTF-8";
    if (!database.empty()) s += ";DATABASE=" + database;
    return s;
}

std::string StandinProcess::InitString(const std::string& database) const {
    std::string s = "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=" + user_ +
                    ";Password=" + password_ + ";Data Source=127.0.0.1," + std::to_string(port_);
    if (!database.empty()) s += ";Initial Catalog=" + database;
    return s;
}

void StandinProcess::WriteUdl(const std::string& folder, const std::string& database) const {
    std::string text = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + InitString(database) + "\r\n";
    std::string bytes = "\xFF\xFE";
    for (unsigned char ch : text) { bytes += static_cast<char>(ch); bytes += '\0'; }   // ASCII only
    std::string path = folder + "/mssql.udl";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + path);
    if (write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size()) throw std::runtime_error("short write");
    close(fd);
}
