// The server's path rule and its choice of coding, and a live server on loopback that serves by
// them with the right types, codings and caching.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/unit/server/live_server.h"
#include "server/static_files.h"

namespace fs = std::filesystem;
using zl::server::chooseEncoding;
using zl::server::Encoding;
using zl::server::resolveRequest;
namespace http = boost::beast::http;

namespace {

// A served folder "site" with a neighbour "secret.txt" beside it and a link from inside to outside.
class ServedFolder : public testing::Test {
protected:
    fs::path base = fs::temp_directory_path() / ("zl-server-" + std::to_string(::getpid()));
    fs::path root = base / "site";

    void SetUp() override {
        fs::create_directories(root / "assets");
        write(root / "index.html", "<!doctype html>");
        write(root / "assets" / "index-0123abcd.js", "export {};");
        write(root / "game.wasm", std::string("\0asm", 4));
        write(base / "secret.txt", "secret");
        fs::create_symlink(base / "secret.txt", root / "leak.txt");
        fs::create_directory_symlink(base, root / "up");
    }
    void TearDown() override { fs::remove_all(base); }

    static void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
};

TEST_F(ServedFolder, NamesOnlyFilesInsideTheRoot) {
    struct Case {
        const char* request;
        const char* file;  // relative to the root; nullptr: refused
    } cases[] = {
        {"/", "index.html"},
        {"/index.html", "index.html"},
        {"/assets/", nullptr},  // no index.html there
        {"/assets/index-0123abcd.js", "assets/index-0123abcd.js"},
        {"//assets//index-0123abcd.js", "assets/index-0123abcd.js"},
        {"/missing.js", nullptr},
        {"/assets", nullptr},  // a folder is not a file
        {"/../secret.txt", nullptr},
        {"/assets/../../secret.txt", nullptr},
        {"/assets/../index.html", nullptr},  // ".." is refused even when it stays inside
        {"/..\\secret.txt", nullptr},
        {"/leak.txt", nullptr},        // a link that leads out
        {"/up/secret.txt", nullptr},   // a folder link that leads out
        {"relative.html", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        auto file = resolveRequest(root, c.request);
        if (c.file) {
            ASSERT_TRUE(file) << c.request;
            EXPECT_EQ(*file, fs::canonical(root / c.file)) << c.request;
        } else {
            EXPECT_FALSE(file) << c.request << " gave " << file->string();
        }
    }
    EXPECT_FALSE(resolveRequest(root, std::string_view("/index.html\0.png", 16)));
}

// The same rules over a real socket: the server must not let its own path handling
// (percent-decoding, dot segments) open a way out of the root.
TEST_F(ServedFolder, LiveServerServesTheRootAndNothingElse) {
    zl::test::LiveServer live;
    live.write("web/index.html", "<!doctype html>");
    live.write("web/game.wasm", std::string("\0asm", 4));
    live.write("secret.txt", "secret");
    fs::create_symlink(live.base / "secret.txt", live.base / "web" / "leak.txt");
    ASSERT_GT(live.start(), 0);
    auto client = live.client();

    auto home = client.get("/");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->result_int(), 200);
    EXPECT_EQ(home->body(), "<!doctype html>");
    EXPECT_EQ((*home)[boost::beast::http::field::content_type], "text/html; charset=utf-8");

    auto wasm = client.get("/game.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->result_int(), 200);
    EXPECT_EQ((*wasm)[boost::beast::http::field::content_type], "application/wasm");
    EXPECT_EQ(wasm->body().size(), 4u);

    for (const char* request : {"/../secret.txt", "/%2e%2e/secret.txt", "/assets/%2E%2E/%2e%2e/secret.txt",
                                "/..%2fsecret.txt", "/leak.txt", "/nothing.js", "/%zz"}) {
        auto answer = client.get(request);
        ASSERT_TRUE(answer) << request;
        EXPECT_GE(answer->result_int(), 400) << request;
        EXPECT_EQ(answer->body().find("secret"), std::string::npos) << request;
    }
}

TEST(ChooseEncoding, TheBrowsersBestWeighedCopyElseTheFileItself) {
    struct Case {
        const char* accept;
        bool brotli, gzip;
        Encoding chosen;
    } cases[] = {
        {"gzip, deflate, br, zstd", true, true, Encoding::brotli},  // what browsers send
        {"gzip, deflate, br", false, true, Encoding::gzip},
        {"gzip, deflate", true, true, Encoding::gzip},
        {"br", false, false, Encoding::identity},
        {"", true, true, Encoding::identity},  // no header: as it is
        {"identity", true, true, Encoding::identity},
        {"br;q=0, gzip", true, true, Encoding::gzip},
        {"BR ; Q=0.5 , GZip;q=0.9", true, true, Encoding::gzip},
        {"br;q=0.9, gzip;q=0.9", true, true, Encoding::brotli},  // a tie goes to the smaller copy
        {"*", true, true, Encoding::brotli},
        {"*;q=0.5, br;q=0", true, true, Encoding::gzip},
        {"x-gzip", false, true, Encoding::gzip},
        {"br;q=2, gzip;q=abc", true, true, Encoding::identity},  // unreadable weights promise nothing
        {",,;q=,br;;q=1;", true, false, Encoding::brotli},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseEncoding(c.accept, c.brotli, c.gzip), c.chosen) << '"' << c.accept << '"';
}

// What a browser gets for the page, a hashed asset with its copies, and the offline worker.
TEST(LiveServer, SendsTheCopyTheBrowserTakesAndCachesByName) {
    zl::test::LiveServer live;
    live.write("web/index.html", "<!doctype html>");
    live.write("web/index.html.br", "page in brotli");
    live.write("web/sw.js", "self;");
    live.write("web/sw.js.gz", "worker in gzip");
    live.write("web/assets/index-0123abcd.wasm", std::string("\0asm", 4));
    live.write("web/assets/index-0123abcd.wasm.br", "wasm in brotli");
    live.write("web/assets/index-0123abcd.wasm.gz", "wasm in gzip");
    live.write("web/assets/font-0123abcd.woff2", "font");
    ASSERT_GT(live.start(), 0);
    auto client = live.client();
    auto get = [&](const char* target, const char* accept) {
        zl::server::Request request{http::verb::get, target, 11};
        if (*accept) request.set(http::field::accept_encoding, accept);
        auto answer = client.send(std::move(request));
        EXPECT_TRUE(answer) << target;
        return answer.value_or(zl::server::TextResponse{});
    };
    const std::string immutable = "public, max-age=31536000, immutable";
    struct Case {
        const char* target;
        const char* accept;
        std::string body, encoding, type, cache, vary;
    } cases[] = {
        {"/assets/index-0123abcd.wasm", "gzip, deflate, br", "wasm in brotli", "br", "application/wasm", immutable, "Accept-Encoding"},
        {"/assets/index-0123abcd.wasm", "gzip", "wasm in gzip", "gzip", "application/wasm", immutable, "Accept-Encoding"},
        {"/assets/index-0123abcd.wasm", "", std::string("\0asm", 4), "", "application/wasm", immutable, "Accept-Encoding"},
        {"/", "gzip, br", "page in brotli", "br", "text/html; charset=utf-8", "no-cache", "Accept-Encoding"},
        {"/?debug", "gzip", "<!doctype html>", "", "text/html; charset=utf-8", "no-cache", "Accept-Encoding"},
        {"/sw.js", "gzip, br", "worker in gzip", "gzip", "text/javascript; charset=utf-8", "no-cache", "Accept-Encoding"},
        {"/assets/font-0123abcd.woff2", "gzip, br", "font", "", "font/woff2", immutable, ""},
    };
    for (const Case& c : cases) {
        auto answer = get(c.target, c.accept);
        SCOPED_TRACE(std::string(c.target) + " with " + c.accept);
        EXPECT_EQ(answer.result_int(), 200);
        EXPECT_EQ(answer.body(), c.body);
        EXPECT_EQ(answer[http::field::content_encoding], c.encoding);
        EXPECT_EQ(answer[http::field::content_type], c.type);
        EXPECT_EQ(answer[http::field::cache_control], c.cache);
        EXPECT_EQ(answer[http::field::vary], c.vary);
    }

    // A HEAD tells the length of the copy that a GET would send.
    zl::server::Request head{http::verb::head, "/assets/index-0123abcd.wasm", 11};
    head.set(http::field::accept_encoding, "br");
    auto headAnswer = client.send(std::move(head));
    ASSERT_TRUE(headAnswer);
    EXPECT_EQ((*headAnswer)[http::field::content_length], "14");
    EXPECT_EQ((*headAnswer)[http::field::content_encoding], "br");
}

}  // namespace
