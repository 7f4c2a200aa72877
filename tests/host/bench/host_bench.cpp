// Figures of the desktop program under Xvfb, run on demand (not part of the tests):
//   executable size, time from start to the page's first painted frame (median of 5 warm starts),
//   resident memory after 10 s of the attract demo (the program and its web processes), and the
//   demo's frame rate, as shipped and with the web view's GPU paths (accelerated 2D canvas, GL
//   compositing) switched on.
//   zephlark-host-bench <zephlark> <zephlark-test>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../host_process.h"

using namespace zl::test;
namespace fs = std::filesystem;

namespace {

// Resident kilobytes of the process, and with family also of every process below it.
long residentKb(pid_t root, bool family = true) {
    std::vector<pid_t> processes{root};
    for (size_t i = 0; family && i < processes.size(); ++i)
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            char state;
            int parent = 0;
            if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == processes[i])
                processes.push_back(std::stoi(name));
        }
    long total = 0;
    for (pid_t pid : processes) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0) total += std::stol(line.substr(6));
    }
    return total;
}

fs::path home(int run) {
    fs::path dir = fs::temp_directory_path() / ("zl-host-bench-" + std::to_string(run));
    fs::remove_all(dir);
    return dir;
}

constexpr const char* frameRate = R"(
    let frames = 0;
    const start = performance.now();
    await new Promise((resolve) => {
      const tick = () => { frames++; performance.now() - start < 5000 ? requestAnimationFrame(tick) : resolve(); };
      requestAnimationFrame(tick);
    });
    return frames / ((performance.now() - start) / 1000);)";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zephlark-host-bench <zephlark> <zephlark-test>\n");
        return 2;
    }
    VirtualDisplay display;
    std::printf("executable size: %.0f KiB (%s)\n", fs::file_size(argv[1]) / 1024.0, argv[1]);

    // Warm starts, as a player sees them: the profile exists from an untimed first start.
    fs::path profile = home(0);
    std::vector<double> startMs;
    for (int run = 0; run <= 5; ++run) {
        auto begin = std::chrono::steady_clock::now();
        HostProcess host(argv[2], display.name(), profile);
        if (!host.waitFor("painted", 30s)) {
            std::fprintf(stderr, "no first frame:\n%s", host.log().c_str());
            return 1;
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        if (run == 0)
            std::printf("start to first painted frame, fresh profile: %.0f ms\n", ms);
        else
            startMs.push_back(ms);
        host.command("close", 2s);
        host.exitStatus(5s);
    }
    std::sort(startMs.begin(), startMs.end());
    std::printf("start to first painted frame: median %.0f ms (runs:", startMs[2]);
    for (double ms : startMs) std::printf(" %.0f", ms);
    std::printf(")\n");

    struct Choice {
        const char* name;
        std::map<std::string, std::string> env;
    };
    const Choice choices[] = {
        {"as shipped (CPU canvas, no GL compositing)", {}},
        {"accelerated 2D canvas", {{"ZL_TEST_CANVAS_ACCELERATION", "1"}}},
        {"GL compositing", {{"ZL_TEST_COMPOSITING", "always"}}},
    };
    for (const Choice& choice : choices) {
        HostProcess host(argv[2], display.name(), profile, choice.env);
        host.waitFor("loaded", 30s);
        std::this_thread::sleep_for(10s);
        long rss = residentKb(host.pid());
        long hostRss = residentKb(host.pid(), false);
        json fps = host.eval(frameRate);
        std::printf("%s: resident after 10 s of demo %.0f MiB (program %.0f MiB, the rest its web "
                    "processes), demo %.1f frames/s\n",
                    choice.name, rss / 1024.0, hostRss / 1024.0, fps.is_number() ? fps.get<double>() : -1.0);
        host.command("close", 2s);
        host.exitStatus(5s);
    }
    return 0;
}
