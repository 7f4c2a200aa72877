// zephlark-server: serves the web build on this machine and prints its address.
//   zephlark-server [--root DIR] [--host 127.0.0.1] [--port N]   (port 0: any free port)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "server/server.h"

namespace {

struct Options {
    std::string root = "build/web";
    std::string host = "127.0.0.1";
    int port = 8080;
};

bool parsePort(const char* text, int& port) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (flag == "--root") options.root = value;
        else if (flag == "--host") options.host = value;
        else if (flag == "--port") {
            if (!parsePort(value, options.port)) return false;
        } else return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: zephlark-server [--root DIR] [--host 127.0.0.1] [--port N]\n");
        return 2;
    }
    if (!std::filesystem::is_directory(options.root)) {
        std::fprintf(stderr, "zephlark-server: no folder %s (build the web game first: make web)\n", options.root.c_str());
        return 1;
    }
    zl::server::StaticServer server(options.root);
    int port = server.bind(options.host, options.port);
    if (port < 0) {
        std::fprintf(stderr, "zephlark-server: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    std::printf("zephlark-server: serving %s at http://%s:%d/\n", options.root.c_str(), options.host.c_str(), port);
    std::fflush(stdout);
    return server.run() ? 0 : 1;
}
