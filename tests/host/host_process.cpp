// The host test build as a child process on a private X display.
#include "host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

// Starts child processes and talks to one of them over two pipes, commands going to its standard
// input and its output and errors coming back merged as lines. readLine is the only place that
// takes bytes off that output: waitFor, command and exitStatus all loop on it, so a line one of
// them passes over is not offered to the others and survives only in lines_, which log and
// takeEvents read. A display has to be up first, because its name goes into the child's
// environment, and has to outlive the process using it.
extern char** environ;

namespace zl::test {

namespace {

// Starts a child that dies with this process, so a test killed on a timeout leaves no display
// or program behind.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int stdinFd, int stdoutFd, bool quiet = false) {
    // The pointers borrow from argv and env, which must stay unchanged until the exec. Both arrays
    // are built before the fork and end in the null that execvpe needs.
    std::vector<char*> args, vars;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after prctl. If it died between fork and
    // that call, the child already has another parent and leaves here.
    if (getppid() != parent) _exit(127);
    if (stdinFd >= 0) dup2(stdinFd, 0);
    if (stdoutFd >= 0) {
        dup2(stdoutFd, 1);
        dup2(stdoutFd, 2);  // messages on stderr belong in the log too
    }
    if (quiet) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
    }
    execvpe(args[0], args.data(), vars.data());
    // Reached only when the exec fails. The caller still got a valid pid, so a missing program
    // shows up as exit status 127, not as a failed spawn.
    _exit(127);
}

// Allows about a second (50 checks, 20 ms apart) for a clean exit before killing. The guard
// matters: kill with -1 would signal every process this user may signal, and 0 the whole process
// group.
void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
    int fds[2];
    // A plain pipe, without close-on-exec, since Xvfb must inherit the write end under the same
    // number.
    if (pipe(fds) != 0) throw std::runtime_error("no pipe for Xvfb");
    // Xvfb picks a free display and writes its number to the descriptor we hand it.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     "1280x1024x24", "-nolisten", "tcp", "-noreset"};
    pid_ = spawn(argv, env, -1, -1, /*quiet=*/true);
    // With our copy of the write end closed, an Xvfb that dies early gives end of file at once
    // instead of using up the ten-second poll.
    close(fds[1]);
    std::string number;
    char c;
    pollfd wait{fds[0], POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (pid_ < 0 || number.empty()) throw std::runtime_error("Xvfb did not start");
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { stop(pid_); }

HostProcess::HostProcess(const std::string& executable, const std::string& display,
                         const std::filesystem::path& home, std::map<std::string, std::string> env) {
    // A command sent to a host that has died must fail its test with the host's log, not end
    // the whole test program on a write to a closed pipe.
    signal(SIGPIPE, SIG_IGN);
    std::filesystem::create_directories(home);
    env["DISPLAY"] = display;
    env["HOME"] = home.string();
    env["XDG_DATA_HOME"] = (home / "data").string();
    env["XDG_CACHE_HOME"] = (home / "cache").string();
    env["XDG_CONFIG_HOME"] = (home / "config").string();
    env["XDG_RUNTIME_DIR"] = (home / "runtime").string();
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string var = *e;
        // Drops inherited variables that env sets, so no name appears twice: "HOME=/root" is cut
        // to "HOME", found in env and skipped.
        if (!env.count(var.substr(0, var.find('=')))) vars.push_back(var);
    }
    for (const auto& [name, value] : env) vars.push_back(name + "=" + value);

    int toChild[2], fromChild[2];
    // Close-on-exec keeps our ends out of the child; holding a writer to its own input, it would
    // never see that input end. The dup2 copies made in spawn stay open.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipes for the host");
    pid_ = spawn({executable}, vars, toChild[0], fromChild[1]);
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    if (pid_ < 0) throw std::runtime_error("cannot start " + executable);
}

HostProcess::~HostProcess() {
    if (input_ >= 0) close(input_);
    // A set status_ means the child was already reaped and its pid may belong to another process
    // by now.
    if (!status_) stop(pid_);
    if (output_ >= 0) close(output_);
}

std::optional<std::string> HostProcess::readLine(std::chrono::steady_clock::time_point deadline) {
    while (true) {
        // Buffered lines are served before the clock is checked, even past the deadline. With
        // "ab\ncd" buffered this returns "ab" and keeps "cd" for the next call.
        size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            lines_.push_back(line);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd wait{output_, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char chunk[4096];
        ssize_t got = read(output_, chunk, sizeof chunk);
        if (got <= 0) {
            if (buffer_.empty()) return std::nullopt;
            buffer_ += '\n';  // the last line had no end
            continue;
        }
        buffer_.append(chunk, static_cast<size_t>(got));
    }
}

std::optional<std::string> HostProcess::waitFor(const std::string& event,
                                                std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string prefix = "@zl " + event;
    while (auto line = readLine(deadline)) {
        // The event name must end the line or be followed by a space, so waiting for "open" does
        // not match "@zl opened x". Waiting for "opened" returns "x".
        if (line->rfind(prefix, 0) == 0 && (line->size() == prefix.size() || (*line)[prefix.size()] == ' '))
            return line->size() > prefix.size() ? line->substr(prefix.size() + 1) : "";
    }
    return std::nullopt;
}

std::string HostProcess::command(const std::string& line, std::chrono::milliseconds timeout) {
    std::string text = line + "\n";
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "error write";
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (auto answer = readLine(deadline)) {
        for (const char* kind : {"result", "error", "window", "snapshot"}) {
            std::string prefix = std::string("@zl ") + kind;
            // Cuts only the four characters of "@zl ", so callers still see the kind, as in
            // "result 5".
            if (answer->rfind(prefix, 0) == 0) return answer->substr(4);
        }
    }
    return "error timeout";
}

json HostProcess::eval(const std::string& body) {
    // Dumping the body as a JSON string escapes its newlines, which keeps the command on one line.
    std::string answer = command("eval " + json(body).dump());
    // Parsing without exceptions: malformed JSON gives a discarded value, not a throw.
    if (answer.rfind("result ", 0) == 0) return json::parse(answer.substr(7), nullptr, false);
    return {{"error", answer}};
}

json HostProcess::window() {
    std::string answer = command("window");
    if (answer.rfind("window ", 0) != 0) return {{"error", answer}};
    return json::parse(answer.substr(7), nullptr, false);
}

std::optional<int> HostProcess::exitStatus(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Death by signal follows the shell convention: SIGKILL, 9, gives 137. Storing it also
            // stops later calls from waiting on a reaped pid.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) break;
        // Keep draining the output so the child never blocks on a full pipe.
        readLine(std::chrono::steady_clock::now() + 20ms);
    }
    // The web processes write their console lines when they end: read on to the end of output.
    if (status_)
        while (readLine(std::chrono::steady_clock::now() + 2s)) {
        }
    return status_;
}

// Looks only at lines already read, and the cursor is shared by all event names: a call for one
// event also moves past the others.
std::vector<std::string> HostProcess::takeEvents(const std::string& event) {
    std::vector<std::string> found;
    std::string prefix = "@zl " + event + " ";
    for (; eventCursor_ < lines_.size(); ++eventCursor_)
        if (lines_[eventCursor_].rfind(prefix, 0) == 0)
            found.push_back(lines_[eventCursor_].substr(prefix.size()));
    return found;
}

std::string HostProcess::log() const {
    std::string text;
    for (const auto& line : lines_) text += line + "\n";
    return text;
}

}  // namespace zl::test
