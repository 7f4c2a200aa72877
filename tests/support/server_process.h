// A zephlark-server process on a free loopback port, for the tests and the server benchmark:
// started in a given folder (the web build is its "web" folder), its first line read for the
// port, and ended when the object goes (SIGTERM, or kill() for a crash).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zl::test {

class ServerProcess {
public:
    ServerProcess(const std::string& binary, const std::filesystem::path& folder, std::vector<std::string> extra,
                  int port = 0) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            if (chdir(folder.c_str()) != 0) _exit(127);
            std::vector<std::string> args = {binary, "--root", "web", "--host", "127.0.0.1", "--port", std::to_string(port)};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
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
