// Runs the host's test build as a child process on a private X display and talks to it through
// its line protocol (see driver/driver.cpp). Each test gets fresh data and cache folders.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zl::test {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// An Xvfb server on a free display, for the life of the test program.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

class HostProcess {
public:
    // Starts the executable with the display, the user folders under home and extra variables.
    HostProcess(const std::string& executable, const std::string& display,
                const std::filesystem::path& home, std::map<std::string, std::string> env = {});
    ~HostProcess();

    // The next "@zl <event> ..." line with that event; earlier lines are kept in the log.
    std::optional<std::string> waitFor(const std::string& event,
                                       std::chrono::milliseconds timeout = 20s);
    // Sends a command and waits for its answer line: "result <json>", "error <text>", ...
    std::string command(const std::string& line, std::chrono::milliseconds timeout = 20s);
    // Evaluates a function body in the page; the value as JSON, or the error as {"error": text}.
    json eval(const std::string& body);
    json window();

    // The exit status once the process ends, or nothing when it did not within the time.
    std::optional<int> exitStatus(std::chrono::milliseconds timeout = 20s);
    // The details of the event's lines received since the last call (e.g. "opened" addresses).
    std::vector<std::string> takeEvents(const std::string& event);
    pid_t pid() const { return pid_; }
    // Every line the process wrote so far (for failure messages).
    std::string log() const;

private:
    std::optional<std::string> readLine(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
    std::vector<std::string> lines_;
    std::optional<int> status_;
    size_t eventCursor_ = 0;
};

}  // namespace zl::test
