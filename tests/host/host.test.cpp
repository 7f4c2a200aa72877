// The desktop program under a private Xvfb display: its window, the page on the local origin,
// storage across restarts, the page bridge's allow-list, link interception and the updater.
// The fixture page (tests/host/fixtures/web) is used wherever the game itself is not the point.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "host_process.h"

namespace zl::test {
namespace {

namespace fs = std::filesystem;

// One display serves the whole test program. It starts at the first call and ends with the
// process, so the tests' windows share a screen but not their user folders.
const std::string& display() {
    static VirtualDisplay xvfb;
    return xvfb.name();
}

// The user folders of one test's program runs (data, cache, ...), removed afterwards.
struct TempHome {
    // The test's name and the process id keep tests, and parallel runs of this program, out of
    // each other's data. The name is read from the running test, so a TempHome can be made only
    // inside one.
    fs::path path = fs::temp_directory_path() /
                    ("zl-host-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(getpid()));
    TempHome() {
        // Clears what an earlier process with the same id may have left, so a test begins without
        // stored progress.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempHome() {
        // The program's web processes may still be writing for a moment after it ends.
        std::error_code error;
        // Tries up to ten times, 100 ms apart, so about a second in all. The error_code overload
        // keeps a failed removal from throwing out of the destructor.
        for (int attempt = 0; attempt < 10 && (fs::remove_all(path, error), fs::exists(path)); ++attempt)
            std::this_thread::sleep_for(100ms);
    }
};

// Starts a host and waits for its page to load.
std::unique_ptr<HostProcess> startHost(const char* executable, const fs::path& home,
                                       std::map<std::string, std::string> env = {}) {
    auto host = std::make_unique<HostProcess>(executable, display(), home, std::move(env));
    // An EXPECT, because the ASSERT macros need a function that returns void. A test therefore
    // goes on after a failed load, with the program's log in the failure message.
    EXPECT_TRUE(host->waitFor("loaded", 30s)) << host->log();
    return host;
}

TEST(HostWindow, OpensAtItsStartSizeCentredAndKeepsItsMinimum) {
    TempHome home;
    auto host = startHost(ZL_HOST_FIXTURE_EXE, home.path);
    json window = host->window();
    EXPECT_EQ(window["width"], 560);
    EXPECT_EQ(window["height"], 900);
    EXPECT_EQ(window["minWidth"], 360);
    EXPECT_EQ(window["minHeight"], 520);
    EXPECT_EQ(window["title"], "zephlark");
    EXPECT_EQ(window["class"], "Zephlark");  // named by the program, not by its file name
    // Half of the space left over on each side, with one pixel allowed for rounding: a screen 1281
    // wide gives 721 / 2 = 360.
    EXPECT_NEAR(window["x"].get<int>(), (window["screenWidth"].get<int>() - 560) / 2, 1);
    EXPECT_NEAR(window["y"].get<int>(), (window["screenHeight"].get<int>() - 900) / 2, 1);

    // Resizing takes a round trip through the X server: wait for the size to settle.
    auto resize = [&](int width, int height, int settlesAtWidth, int settlesAtHeight) {
        // The driver answers this command after a fixed 300 ms, which may be too early. So the
        // size is read again up to 30 times, 100 ms apart, until both sides match. The last state
        // is returned either way, and a failure then shows the size the window really had.
        host->command("resize " + std::to_string(width) + " " + std::to_string(height));
        json state = host->window();
        for (int i = 0; i < 30 && (state["width"] != settlesAtWidth || state["height"] != settlesAtHeight); ++i) {
            std::this_thread::sleep_for(100ms);
            state = host->window();
        }
        return state;
    };
    // Asks for less than the minimum on both sides, so the window has to stop at 360 by 520. The
    // second call asks for more than the minimum and has to get exactly that.
    json shrunk = resize(200, 200, 360, 520);
    EXPECT_EQ(shrunk["width"], 360);
    EXPECT_EQ(shrunk["height"], 520);
    json grown = resize(800, 1000, 800, 1000);
    EXPECT_EQ(grown["width"], 800);
    EXPECT_EQ(grown["height"], 1000);
}

TEST(HostWindow, WithoutADisplaySaysWhyAndEndsWithStatus101) {
    TempHome home;
    // The display name is empty and WAYLAND_DISPLAY is blanked, so that GTK finds no display of
    // either kind. startHost is not used because no page will load.
    HostProcess host(ZL_HOST_FIXTURE_EXE, "", home.path, {{"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(host.exitStatus(), 101);
    EXPECT_NE(host.log().find("zephlark could not start: "), std::string::npos) << host.log();
}

TEST(HostPage, RunsOnTheStableLocalOriginUnderTheStrictPolicy) {
    TempHome home;
    auto host = startHost(ZL_HOST_FIXTURE_EXE, home.path);
    // The fixture's module script instantiates its WebAssembly from a streamed fetch, which
    // only works when the files come with their content types.
    json page = host->eval(R"(
        for (let i = 0; i < 100 && !document.body.dataset.answer; i++)
          await new Promise((resolve) => setTimeout(resolve, 50));
        const entry = await fetch('/');
        return {
          origin: location.origin,
          offlineCache: navigator.serviceWorker
              ? await navigator.serviceWorker.register('./sw.js').then(() => 'registered', () => 'refused')
              : 'absent',
          answer: document.body.dataset.answer ?? null,
          bridge: typeof window.zlHost?.invoke,
          policy: entry.headers.get('content-security-policy'),
          missing: (await fetch('/assets/missing-00000000.js')).status,
          wasmType: (await fetch('/assets/answer-00000000.wasm')).headers.get('content-type'),
          inlineScriptRan: (() => {
            const inline = document.createElement('script');
            inline.textContent = 'window.inlineRan = true';
            document.body.append(inline);
            return window.inlineRan === true;
          })(),
        };)");
    EXPECT_EQ(page["origin"], "zephlark://zephlark.localhost");
    // Both "refused" and "absent" pass, as it depends on the web view whether service workers are
    // offered on such an origin at all.
    EXPECT_NE(page["offlineCache"], "registered");  // the origin is not http(s)
    // The script waits up to 5 s (100 times 50 ms) for the fixture to put its answer on the body.
    // Null here means that the module or its WebAssembly never ran.
    EXPECT_EQ(page["answer"], "42") << host->log();
    EXPECT_EQ(page["bridge"], "function");
    // A missing asset has to be a real 404. An entry page sent in its place would reach the page
    // as a broken script.
    EXPECT_EQ(page["missing"], 404);
    EXPECT_EQ(page["wasmType"], "application/wasm");
    // An inline script that is allowed runs as soon as it is appended, so looking at its variable
    // right afterwards is enough.
    EXPECT_EQ(page["inlineScriptRan"], false);
    // A missing header arrives as null, and reading that as a string would throw. The empty string
    // lets the checks below fail with a readable message instead.
    std::string policy = page["policy"].is_string() ? page["policy"].get<std::string>() : "";
    // Matches only up to the start of the hash, so the test does not depend on the content that is
    // hashed.
    EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-"), std::string::npos) << policy;
    EXPECT_NE(policy.find("connect-src 'self' https://quolma.com https://games.quolma.com"),
              std::string::npos) << policy;
}

TEST(HostPage, ProgressSurvivesClosingAndStartingAgain) {
    TempHome home;
    {
        // The inner scope ends the first program before the second one starts on the same folders.
        auto host = startHost(ZL_HOST_FIXTURE_EXE, home.path);
        EXPECT_EQ(host->eval("localStorage.setItem('zephlark.save.v1', '{\"v\":1,\"coins\":7}'); return 'stored';"),
                  "stored");
        // The driver prints nothing for close, so the command gets a short limit and the exit
        // status is the real check that the program ended in order.
        host->command("close", 1s);
        EXPECT_EQ(host->exitStatus(), 0) << host->log();
    }
    auto again = startHost(ZL_HOST_FIXTURE_EXE, home.path);
    // The folder is all that the two runs share. The stored text has to come back character for
    // character, as a string and not as parsed JSON.
    EXPECT_EQ(again->eval("return localStorage.getItem('zephlark.save.v1');"), "{\"v\":1,\"coins\":7}");
}

TEST(HostBridge, AnswersAllowedCallsAndRefusesEverythingElse) {
    TempHome home;
    auto host = startHost(ZL_HOST_FIXTURE_EXE, home.path);
    // Both helpers turn a rejection into a value, so one refused call does not reject the whole
    // script and each answer can be checked by its key.
    json answers = host->eval(R"(
        const call = (cmd, args) => zlHost.invoke(cmd, args).then(
            (value) => ({ value }), (error) => ({ refused: error.message }));
        // The page can post to the raw channel too: the host checks those calls the same way.
        const raw = (cmd) => window.webkit.messageHandlers.zlhost
            .postMessage(JSON.stringify({ cmd, args: { path: '/etc/passwd' } }))
            .then((value) => ({ value }), (error) => ({ refused: String(error.message ?? error) }));
        return {
          version: await call('app.version'),
          size: await call('window.inner_size'),
          resize: await call('window.set_size', { width: 100, height: 100 }),
          move: await call('window.set_position', { x: 0, y: 0 }),
          title: await call('window.set_title', { title: 'x' }),
          fullscreen: await call('window.set_fullscreen', { fullscreen: true }),
          create: await call('webview.create_webview_window', { label: 'second' }),
          readFile: await call('fs.read_file', { path: '/etc/passwd' }),
          rawReadFile: await raw('fs.read_file'),
          badScheme: await call('opener.open_url', { url: 'file:///etc/passwd' }),
        };)");
    EXPECT_EQ(answers["version"]["value"], "0.2.4");
    EXPECT_EQ(answers["size"]["value"], (json{{"width", 560}, {"height", 900}}));
    // The wording is checked as well, so a call that fails for another reason, such as bad
    // arguments, does not pass as refused by the allow-list. rawReadFile shows that the same list
    // holds for calls made without the page's wrapper.
    for (const char* refused : {"resize", "move", "title", "fullscreen", "create", "readFile", "rawReadFile"})
        EXPECT_NE(answers[refused]["refused"].get<std::string>().find("not allowed"), std::string::npos)
            << refused << ": " << answers[refused].dump();
    // The command itself may be called, as the other tests use it, but not with this scheme. So
    // only the fact of a refusal is checked, not the allow-list's wording.
    EXPECT_TRUE(answers["badScheme"].contains("refused"));
    // The test build reports whatever address reaches the opener, so an empty list shows that the
    // refused call never got that far.
    EXPECT_TRUE(host->takeEvents("opened").empty());
    // A refusal message alone does not show that nothing happened, so the window's real width and
    // title are read back.
    json window = host->window();
    EXPECT_EQ(window["width"], 560);
    EXPECT_EQ(window["title"], "zephlark");

    // A page of another origin in the same window gets no bridge, and its raw calls are refused.
    host->eval("location.assign('zephlark://elsewhere.localhost/'); return true;");
    // The next script has to run in the new page and not in the old one, so a missing load ends
    // the test here.
    ASSERT_TRUE(host->waitFor("loaded")) << host->log();
    json elsewhere = host->eval(R"(
        return {
          bridge: typeof window.zlHost,
          raw: await window.webkit.messageHandlers.zlhost.postMessage(JSON.stringify({ cmd: 'app.version' }))
              .then((value) => 'answered ' + value, (error) => String(error.message ?? error)),
        };)");
    // The native message handler is there for pages of other origins too. The missing wrapper is
    // therefore not enough, and the host has to refuse by where the call came from.
    EXPECT_EQ(elsewhere["bridge"], "undefined");
    EXPECT_EQ(elsewhere["raw"], "host calls come only from the game's pages");
}

// Calls posted straight to the message channel, past the page's wrapper: whatever their shape or
// size, each is refused with an error, nothing is opened, and the window answers as before.
TEST(HostBridge, RefusesMalformedAndOversizedRawCallsAndStaysUsable) {
    TempHome home;
    auto host = startHost(ZL_HOST_FIXTURE_EXE, home.path);
    // The flood is 64 << 20 = 67108864 characters, before the JSON around it is added. The deep
    // call nests 500000 lists but is only about a million characters long, so it is refused for
    // its shape and not for its size.
    json answers = host->eval(R"(
        const raw = (message) => window.webkit.messageHandlers.zlhost.postMessage(message)
            .then((value) => 'answered ' + value, (error) => String(error.message ?? error));
        const flood = 64 << 20;
        return {
          number: await raw(42),
          record: await raw({ cmd: 'app.version' }),
          cutShort: await raw('{"cmd":'),
          list: await raw('["app.version"]'),
          numberCommand: await raw('{"cmd":7}'),
          deep: await raw('{"cmd":"app.version","args":' + '['.repeat(500000) + ']'.repeat(500000) + '}'),
          bigArgs: await raw(JSON.stringify({ cmd: 'app.version', args: { pad: 'x'.repeat(flood) } })),
          bigCommand: await raw(JSON.stringify({ cmd: 'opener.open_url'.padEnd(flood, 'x') })),
          urlNumber: await raw('{"cmd":"opener.open_url","args":{"url":7}}'),
          urlList: await raw('{"cmd":"opener.open_url","args":{"url":["https://quolma.com/"]}}'),
          argsText: await raw('{"cmd":"opener.open_url","args":"https://quolma.com/"}'),
          afterwards: await raw('{"cmd":"app.version"}'),
          wrapped: await zlHost.invoke('app.version'),
        };)");
    // The exact messages show how far a call got: the size is refused first, then a shape that is
    // not an object with a text command, and last an open_url call without a text url. A call
    // refused at the wrong stage fails the test.
    const std::pair<const char*, const char*> refused[] = {
        {"number", "malformed host call"},        {"record", "malformed host call"},
        {"cutShort", "malformed host call"},      {"list", "malformed host call"},
        {"numberCommand", "malformed host call"}, {"deep", "malformed host call"},
        {"bigArgs", "host call too large"},       {"bigCommand", "host call too large"},
        {"urlNumber", "open_url needs a url"},    {"urlList", "open_url needs a url"},
        {"argsText", "open_url needs a url"},
    };
    for (auto [name, error] : refused) EXPECT_EQ(answers[name], error) << name << "\n" << host->log();
    // The raw channel answers in JSON text, so the version still has its quotes. The wrapper's
    // answer below has been parsed and has none.
    EXPECT_EQ(answers["afterwards"], "answered \"0.2.4\"");
    EXPECT_EQ(answers["wrapped"], "0.2.4");
    // Three of the calls named open_url with unusable arguments, and the oversized command began
    // with that name. None of them may reach the opener.
    EXPECT_TRUE(host->takeEvents("opened").empty());
    json window = host->window();
    EXPECT_EQ(window["width"], 560);
    EXPECT_EQ(window["title"], "zephlark");
}

TEST(HostBridge, HandsNewWindowLinksToTheSystemAndKeepsTheGame) {
    TempHome home;
    auto host = startHost(ZL_HOST_FIXTURE_EXE, home.path);
    // A link of the fixture page by its element id, the keys held during the click, and the
    // address that has to reach the system.
    struct Case {
        const char* link;
        const char* modifiers;  // MouseEvent options
        const char* opened;     // nullptr: not taken over
    };
    // The plain link is handed over when ctrl or shift asks for a new window. The blank link,
    // which is handed over on a bare click, is left alone with alt or meta held, and so is the
    // link to a file.
    const Case cases[] = {
        {"blank-https", "{}", "https://quolma.com/games"},
        {"blank-mailto", "{}", "mailto:hello@quolma.com"},
        {"plain-https", "{ ctrlKey: true }", "https://quolma.com/plain"},
        {"plain-https", "{ shiftKey: true }", "https://quolma.com/plain"},
        {"blank-file", "{}", nullptr},
        {"blank-https", "{ altKey: true }", nullptr},
        {"blank-https", "{ metaKey: true }", nullptr},
        {"handled-https", "{}", nullptr},
    };
    // The address before the first click, to which each case below is compared.
    std::string start = host->window()["uri"];
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " " + c.modifiers);
        // The event is cancelable so that a listener on the page can take the click over. The
        // pause leaves time for a message to reach the host and for its report to come back before
        // the events are read.
        host->eval(std::string("document.getElementById('") + c.link + "').dispatchEvent(new MouseEvent("
                   "'click', { bubbles: true, cancelable: true, button: 0, ..." + c.modifiers + " }));"
                   "await new Promise((resolve) => setTimeout(resolve, 100));");
        // The events are taken out for each case, so an address opened by one click is not counted
        // for the next.
        std::vector<std::string> opened = host->takeEvents("opened");
        // Comparing whole lists also catches a link that is opened twice.
        if (c.opened)
            EXPECT_EQ(opened, std::vector<std::string>{c.opened});
        else
            EXPECT_TRUE(opened.empty()) << opened.front();
        // The game must stay in its window whether or not the link was handed over.
        EXPECT_EQ(host->window()["uri"], start);
    }
}

// The update endpoint on 127.0.0.1: a release manifest and an installer, swapped per case.
class UpdateServer {
public:
    static constexpr const char* manifestPath = "/updates/zephlark/windows.json";

    UpdateServer() {
        // Handlers run on the server's own threads while the test swaps the texts, so both texts
        // are read under the lock.
        server_.Get(manifestPath, [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(manifest_, "application/json");
        });
        server_.Get("/installer", [this](const httplib::Request&, httplib::Response& res) {
            // Sleeps before taking the lock, so a slow installer does not hold up offer() or a
            // request for the manifest.
            std::this_thread::sleep_for(installerDelay);
            std::lock_guard lock(mutex_);
            res.set_content(installer_, "application/octet-stream");
        });
        // Binding comes before the thread, so the port is known and origin() is right as soon as
        // the constructor returns. Port 0 is not asked for by hand: the library picks a free one.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~UpdateServer() {
        // Stopping makes the listening call return, which lets the join end. Destroying a thread
        // that is still joinable would end the whole test program.
        server_.stop();
        thread_.join();
    }
    // Both texts change under one lock, so a request never meets a text that is half replaced.
    void offer(std::string manifest, std::string installer) {
        std::lock_guard lock(mutex_);
        manifest_ = std::move(manifest);
        installer_ = std::move(installer);
    }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // How long the installer takes to arrive: the time the game's notice stays on show.
    std::chrono::milliseconds installerDelay{0};
    // What a host needs to ask this endpoint, and to trust releases signed with the key.
    std::map<std::string, std::string> hostEnv(const std::string& publicKey) const {
        // The driver reads these variables as it starts, so the server has to exist before the
        // host is launched.
        return {{"ZL_TEST_UPDATE_ENDPOINT", origin() + manifestPath}, {"ZL_TEST_UPDATER_PUBKEY", publicKey}};
    }

private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    // Both are guarded by mutex_. The port below needs no lock, as it is written once before the
    // thread starts.
    std::string manifest_, installer_;
    int port_ = 0;
};

// Returns what the command prints and drops its exit status. A command that cannot start or prints
// nothing gives an empty string, so callers have to check the text.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char chunk[4096];
    while (pipe && !feof(pipe)) {
        // A read may come back short, and then only the bytes received are appended. The loop ends
        // at end of file and not at a short read.
        size_t got = fread(chunk, 1, sizeof chunk, pipe);
        output.append(chunk, got);
    }
    if (pipe) pclose(pipe);
    return output;
}

// A file that does not exist reads as an empty string. The loops that wait for the installer's
// marker rely on this.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Release keys and a signed installer made with minisign, as a release would make them.
struct SignedRelease {
    fs::path dir;
    fs::path marker;          // the installer writes its arguments here when it runs
    std::string installer;    // a shell script
    std::string signature;    // base64 of the .minisig, by the release key
    std::string otherSignature;  // the same installer signed with another key
    std::string publicKey;    // base64 of the release key's public-key file

    explicit SignedRelease(const fs::path& home) : dir(home / "release"), marker(home / "installed") {
        fs::create_directories(dir);
        // The arguments go into the marker file, so the file shows both that the installer ran and
        // how it was called. The path is quoted for the shell.
        installer = "#!/bin/sh\necho \"$@\" > '" + marker.string() + "'\n";
        std::ofstream(dir / "installer", std::ios::binary) << installer;
        // Both keys sign the same file with the same comment, so the two signatures differ in
        // nothing but the signer.
        for (const char* key : {"release", "other"}) {
            std::string d = dir.string() + "/";
            // The -W option makes a key without a password, so that minisign does not stop to ask
            // for one. The -t text of the next command is covered by the signature and ties the
            // file to version 0.2.5.
            run("minisign -G -W -p " + d + key + ".pub -s " + d + key + ".key >/dev/null 2>&1");
            run("minisign -S -s " + d + key + ".key -m " + d + "installer -x " + d + key +
                ".minisig -t 'zephlark 0.2.5' >/dev/null 2>&1");
        }
        // The -w0 option keeps the base64 on one line, without breaks that would end up in the
        // manifest or in the environment variable.
        signature = run("base64 -w0 " + (dir / "release.minisig").string());
        otherSignature = run("base64 -w0 " + (dir / "other.minisig").string());
        publicKey = run("base64 -w0 " + (dir / "release.pub").string());
    }
};

// Gives the manifest as JSON text with a single platform, the one that these tests run on. Nothing
// is checked here, so a case can pair a version with a signature made for another one.
std::string manifest(const std::string& version, const std::string& url, const std::string& signature) {
    return json{{"version", version},
                {"notes", "Faster clouds."},
                {"pub_date", "2026-12-16T10:00:00Z"},
                {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}}
        .dump();
}

// What the game's update check does, through the updater's binding module.
constexpr const char* tryUpdate = R"(
    const { check } = await import('/assets/dist-js-00000000.js');
    const update = await check();
    if (!update) return 'no update';
    try {
      await update.downloadAndInstall();
      return 'installed';
    } catch (error) {
      return update.version + ': ' + error.message;
    })";

TEST(HostUpdater, RefusesTamperedForeignAndNotNewerReleases) {
    TempHome home;
    SignedRelease release(home.path);
    // The helper drops exit statuses, so a minisign that is missing or fails shows up only as
    // empty text. Without this check the cases below would be refused for the wrong reason.
    ASSERT_FALSE(release.signature.empty()) << "minisign made no signature";
    UpdateServer server;
    // One program runs through all the cases, so a refused release must also leave it able to
    // check again.
    auto host = startHost(ZL_HOST_FIXTURE_EXE, home.path, server.hostEnv(release.publicKey));
    std::string url = server.origin() + "/installer";
    // What the server offers in this case, and the text that tryUpdate has to return. An empty
    // outcome means that the check itself fails, before there is an update to install.
    struct Case {
        const char* name;
        std::string manifest;
        std::string installer;
        std::string outcome;
    };
    // The first case adds a line to the file after signing. The third offers the file as 0.2.6
    // while its signed comment says 0.2.5, so an older signed release cannot pass as a newer one.
    // The fourth sends 65 << 20 = 68157440 bytes, above the limit of 67108864. The running version
    // is 0.2.4, so an equal or lower one is no update.
    const Case cases[] = {
        {"tampered", manifest("0.2.5", url, release.signature), release.installer + "rm -rf ~\n",
         "0.2.5: the installer's signature does not match"},
        {"other key", manifest("0.2.5", url, release.otherSignature), release.installer,
         "0.2.5: the installer is signed with another key"},
        {"signed as an older version", manifest("0.2.6", url, release.signature), release.installer,
         "0.2.6: the installer is signed as another release"},
        {"larger than any installer", manifest("0.2.5", url, release.signature), std::string(65 << 20, '#'),
         "0.2.5: the installer download failed: the answer is larger than 67108864 bytes"},
        {"same version", manifest("0.2.4", url, release.signature), release.installer, "no update"},
        {"older version", manifest("0.1.9", url, release.signature), release.installer, "no update"},
        {"not a manifest", "<html>", release.installer, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Swapped in before the check, which asks the endpoint again each time.
        server.offer(c.manifest, c.installer);
        json outcome = host->eval(tryUpdate);
        if (c.outcome.empty())
            EXPECT_TRUE(outcome.contains("error")) << outcome.dump();  // the check itself fails
        else
            EXPECT_EQ(outcome, c.outcome);
    }
    // Looked at once, after the last case: had one of the installers run, it would have left this
    // file.
    EXPECT_FALSE(fs::exists(release.marker));
    EXPECT_EQ(host->window()["width"], 560);  // still running
}

TEST(HostUpdater, InstallsACorrectlySignedReleaseAndExits) {
    TempHome home;
    SignedRelease release(home.path);
    UpdateServer server;
    // The release is on offer before the program starts, so the first check already finds it.
    server.offer(manifest("0.2.5", server.origin() + "/installer", release.signature), release.installer);
    auto host = startHost(ZL_HOST_FIXTURE_EXE, home.path, server.hostEnv(release.publicKey));
    // Sent as a plain command, since waiting for a result would fail when the program ends.
    // Dumping the script as a JSON string turns its line breaks into escapes, which the driver
    // needs because it reads one command a line.
    host->command("eval " + json(tryUpdate).dump(), 2s);  // never answers: the program ends
    EXPECT_EQ(host->exitStatus(), 0) << host->log();
    // The program can be gone before its installer has written the file, so the marker is awaited
    // for up to 5 s (100 times 50 ms).
    for (int i = 0; i < 100 && readFile(release.marker).empty(); ++i) std::this_thread::sleep_for(50ms);
    // The line break comes from echo. The exact match shows that the installer ran with this one
    // argument.
    EXPECT_EQ(readFile(release.marker), "--passive\n");
}

// The game's own update check, 2.5 s after its start: the blocking notice, then the host installs.
TEST(HostGame, ANewerReleaseShowsTheNoticeAndInstallsThroughTheHost) {
    TempHome home;
    SignedRelease release(home.path);
    UpdateServer server;
    // Three seconds keep the notice up long enough to be read and pictured before the program
    // exits. The value is set before the host starts because the server's handler reads it without
    // the lock.
    server.installerDelay = 3s;
    server.offer(manifest("0.2.5", server.origin() + "/installer", release.signature), release.installer);
    // Started without startHost, which would record a failure when no page loads. Here that can
    // also mean a build without the game's files, and such a build is skipped.
    auto host = std::make_unique<HostProcess>(ZL_HOST_GAME_EXE, display(), home.path, server.hostEnv(release.publicKey));
    if (!host->waitFor("loaded", 30s)) {
        // Status 101 is how the program reports that it could not start. A program that is still
        // running, or ended in another way, fails the test instead.
        if (host->exitStatus(1s) == 101) GTEST_SKIP() << "no web build embedded: " << host->log();
        FAIL() << host->log();
    }
    // Looks for the notice for up to 10 s (100 times 100 ms), well past the moment of the game's
    // check. A notice that never appears gives a null text, and the comparison below then fails
    // with the log.
    json notice = host->eval(R"(
        const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
        for (let i = 0; i < 100 && !document.getElementById('qm-notice'); i++) await pause(100);
        const notice = document.getElementById('qm-notice');
        return { text: notice?.querySelector('.qm-notice-text')?.textContent ?? null,
                 version: window.__qmVersion ?? null };)");
    EXPECT_EQ(notice["text"], "Updating zephlark to version 0.2.5…") << host->log();
    EXPECT_EQ(notice["version"], "0.2.4");
    // The folder for the pictures may not exist yet, and the PNG writer does not create it.
    fs::create_directories(ZL_HOST_ARTIFACTS);
    // Comes before the wait for the exit, as the picture needs a live window. The answer also
    // shows that the file has been written.
    EXPECT_EQ(host->command(std::string("snapshot ") + ZL_HOST_ARTIFACTS + "/update-notice.png"), "snapshot ok");
    EXPECT_EQ(host->exitStatus(), 0) << host->log();
    for (int i = 0; i < 100 && readFile(release.marker).empty(); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(readFile(release.marker), "--passive\n");
}

TEST(HostGame, BootsAndRunsTheAttractDemo) {
    TempHome home;
    auto host = std::make_unique<HostProcess>(ZL_HOST_GAME_EXE, display(), home.path);
    // Skips or fails by the same rule as the update test above: only status 101 counts as a build
    // without the game.
    if (!host->waitFor("loaded", 30s)) {
        if (host->exitStatus(1s) == 101) GTEST_SKIP() << "no web build embedded: " << host->log();
        FAIL() << host->log();
    }
    // Once its countdown is over the demo race flies behind the menu: the surface keeps changing.
    json demo = host->eval(R"(
        const surface = document.getElementById('game');
        const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
        let moving = false;
        for (let i = 0; i < 30 && !moving; i++) {
          const before = surface.toDataURL();
          await pause(500);
          moving = surface.toDataURL() !== before;
        }
        // The splash leaves the page once it has faded: then the menu is on show for the picture.
        for (let i = 0; i < 50 && document.getElementById('splash'); i++) await pause(100);
        await pause(300);
        return { width: surface.width, height: surface.height, moving };)");
    // A surface without width would give the same picture each time, so the size tells a missing
    // surface from a demo that stands still.
    EXPECT_GT(demo["width"].get<int>(), 0) << demo.dump();
    // Two pictures taken 500 ms apart have to differ, in one of up to 30 tries. That allows about
    // 15 s for the countdown before the demo counts as stuck.
    EXPECT_EQ(demo["moving"], true) << demo.dump() << host->log();
    fs::create_directories(ZL_HOST_ARTIFACTS);
    EXPECT_EQ(host->command(std::string("snapshot ") + ZL_HOST_ARTIFACTS + "/game-window.png"), "snapshot ok");
    host->command("close", 1s);
    // Waiting for the exit here is also what makes the log read below complete.
    EXPECT_EQ(host->exitStatus(), 0);
    std::string log = host->log();  // complete now: console lines come when the page ends
    EXPECT_EQ(log.find("Refused to"), std::string::npos) << log;  // no policy violation
    EXPECT_EQ(log.find("CONSOLE JS ERROR"), std::string::npos) << log;
}

}  // namespace
}  // namespace zl::test
