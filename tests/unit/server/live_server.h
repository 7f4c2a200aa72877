// A whole server in the test process on a free loopback port: a scratch folder with the web
// build ("web") and the data folder ("data"), and short time limits so that the tests of slow
// clients end quickly. Accounts live in SQLite in the data folder, or, when ZL_TEST_DB names a
// PostgreSQL server (tests/server.cmake runs these tests once more so), in a fresh database of
// their own there.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "server/game_server.h"
#include "server/http.h"
#include "server/http_client.h"
#include "server/storage.h"

namespace zl::test {

class LiveServer {
public:
    std::filesystem::path base = std::filesystem::temp_directory_path() /
                                 ("zl-live-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));

    LiveServer() {
        std::filesystem::create_directories(base / "web");
        std::filesystem::create_directories(base / "data");
        write("web/index.html", "<!doctype html>");
    }
    ~LiveServer() {
        if (server_) server_->stop();
        if (serving_.joinable()) serving_.join();
        server_.reset();
        storage_.reset();
        std::filesystem::remove_all(base);
    }

    // Starts serving; the port, or 0 when it could not listen. Without a config, the server has
    // no rate limits: every client of a test is one address. database: the accounts of another
    // LiveServer's database() instead of a fresh one (two servers sharing one PostgreSQL).
    int start(std::optional<server::GameServerConfig> given = std::nullopt, server::HttpLimits limits = testLimits(),
              std::optional<std::string> database = std::nullopt) {
        server::GameServerConfig unlimited;
        unlimited.accountsPerMinute = unlimited.joinsPerMinute = unlimited.hellosPerMinute = 0;
        unlimited.apiThreads = 16;
        server::GameServerConfig config = given.value_or(unlimited);
        config.root = base / "web";
        config.data = base / "data";
        if (config.corsOrigins.empty()) config.corsOrigins = {"zephlark://zephlark.localhost"};
        database_ = database ? *database : freshDatabase();
        storage_ = server::openStorage(database_, config.data, 2, storageLimits);
        auto routes = server::gameServerRoutes(config, *storage_);
        routes.log = log;
        server_ = std::make_unique<server::HttpServer>(std::move(routes), limits, 4);
        std::string error;
        port_ = server_->bind("127.0.0.1", 0, error);
        if (port_ <= 0) return 0;
        serving_ = std::thread([this] { server_->run(); });
        return port_;
    }

    // Stops serving and starts again on the same accounts, on a new port (0 when it cannot listen).
    int restart() {
        server_->stop();
        serving_.join();
        server_.reset();
        storage_.reset();
        return start({}, testLimits(), database_);
    }
    const std::string& database() const { return database_; }

    server::StorageLimits storageLimits{};                // set before start()
    std::function<void(std::string_view line)> log{};   // the server's log lines (default: standard error)

    static server::HttpLimits testLimits() {
        server::HttpLimits limits;
        limits.requestTime = std::chrono::seconds(1);
        limits.idleTime = std::chrono::seconds(2);
        return limits;
    }

    void write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((base / relative).parent_path());
        std::ofstream(base / relative, std::ios::binary) << text;
    }

    server::HttpClient client() { return server::HttpClient("127.0.0.1", port_); }
    server::Storage& storage() { return *storage_; }
    int port() const { return port_; }

private:
    std::string freshDatabase() const {
        const char* address = std::getenv("ZL_TEST_DB");
        if (!address || !*address) return "";
        std::string name = base.filename().string();
        std::replace(name.begin(), name.end(), '-', '_');
        server::openPostgres(address)->query("CREATE DATABASE " + name, {});
        return std::string(address) + (std::string(address).ends_with("/") ? "" : "/") + name;
    }

    static int& counter() {
        static int n = 0;
        return n;
    }

    std::string database_;
    std::unique_ptr<server::Storage> storage_;
    std::unique_ptr<server::HttpServer> server_;
    std::thread serving_;
    int port_ = 0;
};

}  // namespace zl::test
