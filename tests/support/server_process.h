// A zephlark-server process on a free loopback port, for the tests and the server benchmark:
// started in a given folder (the web build is its "web" folder), its first line read for the
// port, and ended when the object goes (SIGTERM, or kill() for a crash). A launcher (such as
// {"prlimit", "--nofile=64", "--"}) may go before the program.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zl::test {

class ServerProcess {
public:
    ServerProcess(const std::string& binary, const std::filesystem::path& folder, std::vector<std::string> extra,
                  int port = 0, std::vector<std::string> launcher = {}) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            if (chdir(folder.c_str()) != 0) _exit(127);
            std::vector<std::string> args = launcher;
            for (std::string arg : {binary, std::string("--root"), std::string("web"), std::string("--host"),
                                    std::string("127.0.0.1"), std::string("--port"), std::to_string(port)})
                args.push_back(arg);
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        said_ = readLine(out[0]);
        close(out[0]);
        auto at = said_.find("127.0.0.1:");
        if (at != std::string::npos) port_ = std::atoi(said_.c_str() + at + 10);
        else {
            said_ += readAll(err[0]);
            exitStatus_ = wait();
        }
        close(err[0]);
    }
    ~ServerProcess() { stop(SIGTERM); }

    int port() const { return port_; }                   // 0 when it did not start
    pid_t pid() const { return pid_; }

    // Processor time used so far (user and system), in seconds.
    double cpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int i = 3; fields >> field && i <= 15; ++i)  // the fields after the name start at the third
            if (i == 14 || i == 15) ticks += std::stol(field);
        return double(ticks) / double(sysconf(_SC_CLK_TCK));
    }
    // A memory figure of /proc/<pid>/status in KiB: "VmRSS" (resident now), "VmHWM" (its peak).
    long memoryKiB(const std::string& name) const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with(name + ":")) return std::atol(line.c_str() + name.size() + 1);
        return 0;
    }
    const std::string& said() const { return said_; }    // its first line, or all it said before ending
    int exitStatus() const { return exitStatus_; }        // when it ended at start

    // Ends the process with `signal` and waits for it.
    void stop(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        wait();
    }

private:
    static std::string readLine(int fd) {
        std::string text;
        char c;
        while (read(fd, &c, 1) == 1 && c != '\n') text += c;
        return text;
    }
    static std::string readAll(int fd) {
        std::string text;
        char chunk[512];
        ssize_t n;
        while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, size_t(n));
        return text;
    }
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid_ = -1;
    int port_ = 0;
    int exitStatus_ = 0;
    std::string said_;
};

}  // namespace zl::test
