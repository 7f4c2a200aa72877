// The server's path rule, and a live server on loopback that serves by it with the right types.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/unit/server/live_server.h"
#include "server/static_files.h"

namespace fs = std::filesystem;
using zl::server::resolveRequest;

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

}  // namespace
