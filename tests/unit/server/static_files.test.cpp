// The server's path rule, and a live server on loopback that serves by it with the right types.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "server/server.h"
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

// The same rules over a real socket: the server must not let httplib's own path handling
// (percent-decoding, dot segments) open a way out of the root.
TEST_F(ServedFolder, LiveServerServesTheRootAndNothingElse) {
    zl::server::StaticServer server(root);
    int port = server.bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.run(); });

    httplib::Client client("127.0.0.1", port);
    auto home = client.Get("/");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->status, 200);
    EXPECT_EQ(home->body, "<!doctype html>");
    EXPECT_EQ(home->get_header_value("Content-Type"), "text/html; charset=utf-8");

    auto wasm = client.Get("/game.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->status, 200);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(wasm->body.size(), 4u);

    for (const char* request : {"/../secret.txt", "/%2e%2e/secret.txt", "/assets/%2E%2E/%2e%2e/secret.txt",
                                "/..%2fsecret.txt", "/leak.txt", "/nothing.js"}) {
        auto answer = client.Get(request);
        ASSERT_TRUE(answer) << request;
        EXPECT_EQ(answer->status, 404) << request;
        EXPECT_EQ(answer->body.find("secret"), std::string::npos) << request;
    }

    server.stop();
    serving.join();
}

}  // namespace
