// zephlark-server: the web build and the game server's API on one origin. Run with --help for
// the options.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "platform/settings.h"
#include "server/game_server.h"
#include "server/http.h"
#include "server/storage.h"

namespace {

// Turns the command line into a configuration, opens the storage, binds the port and serves until
// a signal comes. A step that fails ends the process before the next one starts: exit code 2 for
// bad options, 1 for a missing web root, a database error or a port that cannot be bound. The
// storage is declared before the server whose routes are built on it, so it is destroyed after the
// server. A second thread only waits for SIGINT or SIGTERM and then tells the server to stop.
constexpr const char* usage = R"(usage: zephlark-server [options]

Serves the web build and the game server's API (seasons, sync, hello, updates) on one origin.

  --root DIR          the web build to serve (default build/web)
  --data DIR          the data folder (default data): seasons.json (without it the game's own
                      seasons document is served), updates/<game>/*.json and installers, and
                      the SQLite database zephlark.db, created on first start
  --db ADDRESS        keep accounts in PostgreSQL instead, e.g. postgresql://user@host/db
                      (missing parts come from the PG* environment); servers sharing one
                      database may run side by side
  --host ADDRESS      the address to listen on (default 127.0.0.1; 0.0.0.0 for every one)
  --port N            the port (default 8080; 0 picks a free one); a port another program
                      listens on is refused
  --threads N         worker threads (default: twice the processor count, at least 4)
  --cors-origin URL   a page origin allowed to call the API from another origin; may be
                      repeated (default: the desktop host's and the Android shell's origins)
  --game ID           the game whose share link /<ID>/ opens the web build (default zephlark)
  --trusted-proxy IP  a proxy whose last X-Forwarded-For hop names the client; may be repeated

Limits per client address (IPv6: per /64) and minute, answered 429 past them (0: none):
  --accounts-per-minute N   new accounts (default 20)
  --joins-per-minute N      syncs joining a typed key (default 20)
  --hellos-per-minute N     daily hellos (default 120)
Limits per account, a sync that would grow it past them refused with 422:
  --items-per-account N     looks and other items (default 4000)
  --answer-bytes N          the account as a sync's answer writes it (default 262144)
  --db-wait MS        the longest a request waits for its data before it is answered 503
                      (default 2000)
  --help              this text
)";

struct Options {
    zl::server::GameServerConfig config;
    zl::server::StorageLimits storage;
    std::string db;
    std::string host = "127.0.0.1";
    int port = 8080;
    // hardware_concurrency() may give 0 when the count is unknown, which the floor of 4 covers: 8
    // processors give 16 threads, one gives 4.
    int threads = std::max(4, 2 * int(std::thread::hardware_concurrency()));
};

// Reads the whole of `text` as a decimal number from `low` to `high`, both included. `out` is
// written only on success, so a refused value leaves the default in place.
template <typename Number>
bool parseNumber(const char* text, long low, long high, Number& out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // `end == text` catches text without digits and `*end` catches a tail, as in "80x". A number
    // too big for long comes back clamped to the type's limit, which lies outside the ranges asked
    // for here.
    if (end == text || *end != '\0' || value < low || value > high) return false;
    out = Number(value);
    return true;
}

// Fills `options`; false on an unknown flag or a bad value (the message is printed).
bool parseOptions(int argc, char** argv, Options& options, bool& help) {
    // True until the first --cors-origin, so that only that one clears the built-in origins.
    bool defaultOrigins = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        // Looked at before a value is asked for, since this flag takes none. It returns at once:
        // the arguments after it are not checked.
        if (flag == "--help" || flag == "-h") {
            help = true;
            return true;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "zephlark-server: %s needs a value\n", argv[i]);
            return false;
        }
        // Steps past the value, so from here on argv[i - 1] is the flag and argv[i] its value; the
        // messages below count on that.
        const char* value = argv[++i];
        bool ok = true;
        if (flag == "--root") options.config.root = value;
        else if (flag == "--data") options.config.data = value;
        else if (flag == "--db") options.db = value;
        else if (flag == "--host") options.host = value;
        else if (flag == "--port") ok = parseNumber(value, 0, 65535, options.port);
        else if (flag == "--threads") ok = parseNumber(value, 1, 256, options.threads);
        else if (flag == "--game") ok = zl::protocol::isGameId(options.config.game = value);
        else if (flag == "--trusted-proxy") {
            boost::system::error_code error;
            // With an error code make_address does not throw. A failed parse still adds an entry,
            // but `ok` then makes the whole parse fail and main exits without using it.
            options.config.trustedProxies.push_back(boost::asio::ip::make_address(value, error));
            ok = !error;
        } else if (flag == "--accounts-per-minute") ok = parseNumber(value, 0, 1000000, options.config.accountsPerMinute);
        else if (flag == "--joins-per-minute") ok = parseNumber(value, 0, 1000000, options.config.joinsPerMinute);
        else if (flag == "--hellos-per-minute") ok = parseNumber(value, 0, 1000000, options.config.hellosPerMinute);
        else if (flag == "--items-per-account") ok = parseNumber(value, 1, 1000000, options.storage.quota.items);
        else if (flag == "--answer-bytes") ok = parseNumber(value, 1024, 1 << 30, options.storage.quota.answerBytes);
        else if (flag == "--db-wait") {
            // The limit is a duration, which parseNumber cannot fill from a long range check, so
            // the count goes through an int first.
            int ms = 0;
            ok = parseNumber(value, 1, 600000, ms);
            options.storage.wait = std::chrono::milliseconds(ms);
        }
        else if (flag == "--cors-origin") {
            // Given origins replace the defaults instead of joining them: two flags leave exactly
            // two origins.
            if (defaultOrigins) options.config.corsOrigins.clear();
            defaultOrigins = false;
            options.config.corsOrigins.push_back(value);
        } else {
            std::fprintf(stderr, "zephlark-server: unknown option %s (see --help)\n", argv[i - 1]);
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "zephlark-server: bad value for %s: %s\n", argv[i - 1], value);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Set before parsing, because the first --cors-origin has to find the defaults here to clear
    // them.
    options.config.corsOrigins = {std::string(zl::settings::localAssetScheme) + "://" +
                                      std::string(zl::settings::localAssetHost),
                                  "https://localhost"};
    bool help = false;
    if (!parseOptions(argc, argv, options, help)) return 2;
    if (help) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (!std::filesystem::is_directory(options.config.root)) {
        std::fprintf(stderr, "zephlark-server: no folder %s (build the web game first: make web)\n",
                     options.config.root.c_str());
        return 1;
    }
    // As many connections as the system lets this process hold; past that, accepting waits.
    zl::server::raiseOpenFileLimit();
    // A log line to a standard error nobody reads any more must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<zl::server::Storage> storage;
    try {
        // The thread count is also the number of database sessions, one for each worker; SQLite
        // gets a single session whatever is passed.
        storage = zl::server::openStorage(options.db, options.config.data, options.threads, options.storage);
    } catch (const zl::server::DatabaseError& error) {
        std::fprintf(stderr, "zephlark-server: %s\n", error.what());
        return 1;
    }
    zl::server::HttpServer server(zl::server::gameServerRoutes(options.config, *storage), {}, options.threads);
    std::string error;
    // Bound before the address is announced. With --port 0 the result is the port that was picked,
    // so the line printed below uses it and not options.port.
    int port = server.bind(options.host, options.port, error);
    if (port < 0) {
        std::fprintf(stderr, "zephlark-server: cannot listen on %s:%d: %s\n", options.host.c_str(), options.port,
                     error.c_str());
        return 1;
    }

    // Ctrl-C and a service manager's stop end the serving threads; the database is left consistent
    // by its own transactions whatever moment that happens.
    boost::asio::io_context signals;
    // Registered before the watcher thread starts, so a signal that comes in between is kept for
    // the handler.
    boost::asio::signal_set stopSignals(signals, SIGINT, SIGTERM);
    // Runs on the watcher thread, not inside a signal handler, so it may call ordinary code. The
    // wait is not armed again: a second signal during the stop has no further effect.
    stopSignals.async_wait([&](auto, int) { server.stop(); });
    std::thread watcher([&] { signals.run(); });

    std::printf("zephlark-server: serving %s at http://%s:%d/\n", options.config.root.c_str(), options.host.c_str(), port);
    // Standard output is usually fully buffered when it is not a terminal; without the flush a
    // script waiting for this line might not see it while the server runs.
    std::fflush(stdout);
    server.run();
    // When run() returns without a signal, the watcher is still blocked in its wait; without this
    // the join would never end.
    signals.stop();
    watcher.join();
    return 0;
}
