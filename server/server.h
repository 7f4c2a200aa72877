// A small HTTP server for one folder of static files (the web build): GET and HEAD only.
// Used by `make run` when there is no display and by the browser tests.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace zl::server {

class StaticServer {
public:
    explicit StaticServer(std::filesystem::path root);
    ~StaticServer();

    // Binds host:port (port 0 picks a free one); gives the bound port, or -1 on failure.
    int bind(const std::string& host, int port);
    // Serves until stop() is called; false when it could not serve at all.
    bool run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zl::server
