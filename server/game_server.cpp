// The server's routes (see game_server.h). File names under /assets/ carry a content hash, so
// those may be cached for good; every other file (the page and the offline worker among them) is
// revalidated on each load, and the seasons document is never cached at all. Files of the web
// build go out as their Brotli or gzip copy when the browser takes one.
#include "server/game_server.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <random>

#include <nlohmann/json.hpp>

#include "meta/seasons.h"
#include "platform/calendar.h"
#include "platform/content_type.h"
#include "platform/percent.h"
#include "server/static_files.h"
#include "server/work_pool.h"

namespace zl::server {
namespace {

const std::string& builtInSeasonsText() {
    static const std::string text = seasonsFileText(builtInSeasons());
    return text;
}

// The path of a request target, percent-decoded; nullopt when an escape is malformed.
std::optional<std::string> decodedPath(std::string_view target) {
    return percentDecoded(target.substr(0, target.find('?')));
}

TextResponse jsonError(http::status status, std::string_view reason) {
    return textResponse(status, errorBody(reason), "application/json");
}

TextResponse notFound() { return textResponse(http::status::not_found, "not found\n", "text/plain; charset=utf-8"); }

// A refusal that passes: the client may try again after `seconds`.
TextResponse tryLater(http::status status, std::string_view reason, int seconds) {
    TextResponse response = jsonError(status, reason);
    response.set(http::field::retry_after, std::to_string(seconds));
    return response;
}

// A file that exists but cannot be opened while the server has no descriptor to spare: a
// passing state, never a 404 that caches would keep.
TextResponse busy() { return tryLater(http::status::service_unavailable, "server busy, try again", 1); }

// The database failed or did not get the request's data in time; nothing changed.
TextResponse storageBusy() {
    return tryLater(http::status::service_unavailable, "storage unavailable, try again", 2);
}

// 429 when the client's address has used up this minute's `what`; nothing when it may go on.
std::optional<TextResponse> overLimit(RateLimit& limit, const std::string& client, std::string_view what) {
    if (limit.take(client)) return std::nullopt;
    return tryLater(http::status::too_many_requests, "too many " + std::string(what) + " from this address, try later",
                    limit.retryAfter());
}

bool outOfDescriptors(boost::beast::error_code error) {
    return error == boost::system::errc::too_many_files_open || error == boost::system::errc::too_many_files_open_in_system;
}

// How a file goes out: the coding of the bytes sent (empty: as they are), the type of the file
// they stand for, and whether other codings of it exist (so caches must key on Accept-Encoding).
struct Coding {
    std::string_view name;
    std::string_view type;
    bool varies = false;
};

// A file answered from disk, or 404 when `file` is none or cannot be opened.
Response fileResponse(const Request& request, const std::optional<std::filesystem::path>& file,
                      std::string_view cacheControl, const Coding& coding = {}) {
    if (!file) return notFound();
    http::file_body::value_type body;
    boost::beast::error_code error;
    body.open(file->c_str(), boost::beast::file_mode::scan, error);
    if (outOfDescriptors(error)) return busy();
    if (error) return notFound();
    auto headers = [&](auto& response) {
        response.set(http::field::content_type, coding.type.empty() ? contentType(file->string()) : coding.type);
        response.set(http::field::cache_control, cacheControl);
        if (!coding.name.empty()) response.set(http::field::content_encoding, coding.name);
        if (coding.varies) response.set(http::field::vary, "Accept-Encoding");
    };
    if (request.method() == http::verb::head) {
        TextResponse response{http::status::ok, 11};
        headers(response);
        response.content_length(body.size());
        return response;
    }
    FileResponse response{http::status::ok, 11};
    headers(response);
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
}

// A file of the web build, as its Brotli or gzip copy when the build has one the browser takes.
// The copies are found by the same path rule as the file, so they cannot lead out of the root.
Response builtFile(const Request& request, const std::filesystem::path& root, std::string path,
                   std::string_view cacheControl) {
    if (path.ends_with('/')) path += "index.html";
    auto file = resolveRequest(root, path);
    if (!file) return notFound();
    auto brotli = resolveRequest(root, path + ".br");
    auto gzip = resolveRequest(root, path + ".gz");
    Coding coding{.name = {}, .type = contentType(file->string()), .varies = brotli || gzip};
    switch (chooseEncoding(request[http::field::accept_encoding], brotli.has_value(), gzip.has_value())) {
        case Encoding::brotli: coding.name = "br"; return fileResponse(request, brotli, cacheControl, coding);
        case Encoding::gzip: coding.name = "gzip"; return fileResponse(request, gzip, cacheControl, coding);
        case Encoding::identity: break;
    }
    return fileResponse(request, file, cacheControl, coding);
}

class GameServer {
public:
    GameServer(const GameServerConfig& config, Storage& storage)
        : config_(config),
          storage_(storage),
          accounts_(config.accountsPerMinute),
          joins_(config.joinsPerMinute),
          hellos_(config.hellosPerMinute),
          dailyRuns_(config.dailyRunsPerMinute),
          boards_(config.boardsPerMinute),
          boardSecret_(config.boardSecret.empty() ? randomSecret() : config.boardSecret),
          api_(config.apiThreads) {}

    size_t bodyLimit(http::verb method, std::string_view target) const {
        if (method != http::verb::post) return 0;
        target = target.substr(0, target.find('?'));
        if (target == "/api/sync") return syncBodyLimit;
        if (target == "/api/hello") return helloBodyLimit;
        if (target == "/api/daily") return dailyBodyLimit;
        if (target == "/api/daily/board") return boardBodyLimit;
        return 0;
    }

    // The route's name for the log: the API's calls and the server's own documents by path, and
    // every other path (a file of the web build, or a typo) as "file".
    static std::string name(std::string_view target) {
        target = target.substr(0, target.find('?'));
        if (target.starts_with("/api/")) return isApiCall(target) ? std::string(target) : "/api/?";
        if (target == "/seasons.json") return std::string(target);
        if (target.starts_with("/updates/")) return "/updates/";
        return "file";
    }

    void handle(Request request, const boost::asio::ip::address& peer, const Respond& respond) {
        std::string origin(request[http::field::origin]);
        bool allowed = !origin.empty() &&
                       std::find(config_.corsOrigins.begin(), config_.corsOrigins.end(), origin) != config_.corsOrigins.end();
        auto path = decodedPath(request.target());
        if (request.method() == http::verb::post && path && isApiCall(*path))
            return api_.post([this, request = std::move(request), path = *path, peer, respond, origin, allowed] {
                respond(withHeaders(api(request, path, peer), origin, allowed));
            });
        respond(withHeaders(route(request, allowed), origin, allowed));
    }

private:
    static bool isApiCall(std::string_view path) {
        return path == "/api/sync" || path == "/api/hello" || path == "/api/daily" || path == "/api/daily/board";
    }

    static std::string randomSecret() {
        std::random_device random;
        std::string secret;
        for (int i = 0; i < 32; ++i) secret += static_cast<char>(random() & 255);
        return secret;
    }

    static Response withHeaders(Response response, const std::string& origin, bool allowed) {
        std::visit(
            [&](auto& message) {
                message.set("X-Content-Type-Options", "nosniff");
                if (allowed) {
                    message.set(http::field::access_control_allow_origin, origin);
                    std::string vary(message[http::field::vary]);
                    message.set(http::field::vary, vary.empty() ? "Origin" : vary + ", Origin");
                }
            },
            response);
        return response;
    }

    // The API's calls, on its pool.
    Response api(const Request& request, const std::string& path, const boost::asio::ip::address& peer) {
        const std::string client = clientAddress(peer, request["X-Forwarded-For"], config_.trustedProxies);
        if (path == "/api/sync") return sync(request.body(), client);
        if (path == "/api/daily") return submitDaily(request.body(), client);
        if (path == "/api/daily/board") return dailyBoard(request.body(), client);
        return hello(request.body(), client);
    }

    Response route(const Request& request, bool corsAllowed) {
        auto path = decodedPath(request.target());
        if (!path) return jsonError(http::status::bad_request, "malformed path");
        auto method = request.method();
        if (method == http::verb::options) return preflight(corsAllowed);
        if (path->starts_with("/api/")) {
            if (method != http::verb::post) return onlyPost();
            return jsonError(http::status::not_found, "no such call");
        }
        if (method != http::verb::get && method != http::verb::head) {
            TextResponse response = jsonError(http::status::method_not_allowed, "method not allowed");
            response.set(http::field::allow, "GET, HEAD");
            return response;
        }
        if (*path == "/seasons.json") return seasons(request);
        if (path->starts_with("/updates/"))
            return fileResponse(request, resolveRequest(config_.data / "updates", path->substr(8)), "no-cache");
        if (*path == "/" + config_.game || *path == "/" + config_.game + "/") {
            TextResponse response{http::status::found, 11};
            response.set(http::field::location, "/");
            response.prepare_payload();
            return response;
        }
        bool hashed = path->starts_with("/assets/");
        return builtFile(request, config_.root, *path, hashed ? "public, max-age=31536000, immutable" : "no-cache");
    }

    // The data folder's seasons document, else the one the game itself carries: a fresh server
    // answers what the game would use anyway.
    Response seasons(const Request& request) const {
        if (auto file = resolveRequest(config_.data, "/seasons.json")) return fileResponse(request, file, "no-store");
        TextResponse response = textResponse(http::status::ok, builtInSeasonsText(), "application/json");
        response.set(http::field::cache_control, "no-store");
        if (request.method() == http::verb::head) response.body().clear();  // the length stays
        return response;
    }

    static TextResponse preflight(bool corsAllowed) {
        if (!corsAllowed) return jsonError(http::status::forbidden, "origin not allowed");
        TextResponse response{http::status::no_content, 11};
        response.set(http::field::access_control_allow_methods, "GET, POST");
        response.set(http::field::access_control_allow_headers, "Content-Type");
        response.set(http::field::access_control_max_age, "86400");
        response.prepare_payload();
        return response;
    }

    static TextResponse onlyPost() {
        TextResponse response = jsonError(http::status::method_not_allowed, "use POST");
        response.set(http::field::allow, "POST");
        return response;
    }

    static TextResponse refused(const Refusal& refusal) {
        return textResponse(http::status(refusal.status), protocol::encodeRefusal(refusal), "application/json");
    }

    // The routes beside the sync answer a refusal as a plain error.
    static TextResponse refusedAsError(const Refusal& refusal) {
        return jsonError(http::status(refusal.status), refusal.error);
    }

    static TextResponse answer(std::string body) {
        TextResponse response = textResponse(http::status::ok, std::move(body), "application/json");
        response.set(http::field::cache_control, "no-store");
        return response;
    }

    TextResponse sync(std::string_view body, const std::string& client) {
        auto parsed = protocol::decodeRequest(body);
        if (auto* refusal = std::get_if<Refusal>(&parsed)) return refused(*refusal);
        const SyncRequest& request = std::get<SyncRequest>(parsed);
        if (request.join)
            if (auto refusal = overLimit(joins_, client, "joins")) return std::move(*refusal);
        try {
            auto outcome = storage_.sync(request, [&] { return accounts_.take(client); });
            if (auto* refusal = std::get_if<Refusal>(&outcome)) {
                TextResponse response = refused(*refusal);
                if (refusal->status == 429) response.set(http::field::retry_after, std::to_string(accounts_.retryAfter()));
                return response;
            }
            return answer(std::move(std::get<std::string>(outcome)));
        } catch (const DatabaseError&) {
            return storageBusy();
        }
    }

    TextResponse hello(std::string_view body, const std::string& client) {
        if (auto refusal = overLimit(hellos_, client, "hellos")) return std::move(*refusal);
        auto parsed = parseHello(body);
        if (auto* refusal = std::get_if<Refusal>(&parsed)) return refusedAsError(*refusal);
        try {
            storage_.countHello(std::get<Hello>(parsed), utcDayKey());
        } catch (const DatabaseError&) {
            return storageBusy();
        }
        TextResponse response{http::status::no_content, 11};
        response.prepare_payload();
        return response;
    }

    // A run of the daily sprint: driven again here, on the API's pool, before the storage sees it.
    TextResponse submitDaily(std::string_view body, const std::string& client) {
        if (auto refusal = overLimit(dailyRuns_, client, "daily runs")) return std::move(*refusal);
        auto submission = decodeSubmission(body);
        if (auto* refusal = std::get_if<Refusal>(&submission)) return refusedAsError(*refusal);
        auto run = verifySubmission(std::get<DailySubmission>(submission), utcDayKey());
        if (auto* refusal = std::get_if<Refusal>(&run)) return refusedAsError(*refusal);
        try {
            auto kept = storage_.submitDaily(std::get<DailyRun>(run));
            if (auto* refusal = std::get_if<Refusal>(&kept)) return refusedAsError(*refusal);
            return answer(nlohmann::json{{"best", std::get<bool>(kept)}}.dump());
        } catch (const DatabaseError&) {
            return storageBusy();
        }
    }

    TextResponse dailyBoard(std::string_view body, const std::string& client) {
        if (auto refusal = overLimit(boards_, client, "board questions")) return std::move(*refusal);
        auto question = decodeBoardQuestion(body);
        if (auto* refusal = std::get_if<Refusal>(&question)) return refusedAsError(*refusal);
        try {
            return answer(encodeBoard(storage_.dailyBoard(std::get<BoardQuestion>(question)), boardSecret_));
        } catch (const DatabaseError&) {
            return storageBusy();
        }
    }

    GameServerConfig config_;
    Storage& storage_;
    RateLimit accounts_, joins_, hellos_, dailyRuns_, boards_;
    const std::string boardSecret_;
    WorkPool api_;  // last: its threads end before the rest goes
};

}  // namespace

std::string utcDayKey() {
    using namespace std::chrono;
    return zl::utcDayKey(static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()));
}

Routes gameServerRoutes(const GameServerConfig& config, Storage& storage) {
    auto server = std::make_shared<GameServer>(config, storage);
    return Routes{
        .bodyLimit = [server](http::verb method, std::string_view target) { return server->bodyLimit(method, target); },
        .handle = [server](Request request, const boost::asio::ip::address& peer,
                           Respond respond) { server->handle(std::move(request), peer, respond); },
        .name = &GameServer::name,
    };
}

}  // namespace zl::server
