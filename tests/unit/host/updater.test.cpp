// The self-updater's rules: the release manifest, and that an installer
// runs only after its signature checked out.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "host/updater.h"
#include "tests/support/hostile_json.h"
#include "tests/unit/host/signed_fixture.h"

namespace zl::host {
namespace {

// Tells three outcomes of checkRelease apart: an update to offer, an error for a manifest that
// can't be used, and neither of the two when the running version is already current.
TEST(ReleaseManifest, OffersOnlyANewerUsableRelease) {
    auto check = [](const std::string& manifest) { return checkRelease(manifest, "linux-x86_64", "0.2.4"); };

    ReleaseCheck top = check(R"({"version":"0.2.5","notes":"n","pub_date":"d","url":"u","signature":"s"})");
    ASSERT_TRUE(top.update) << top.error;
    EXPECT_EQ(top.update->url, "u");
    EXPECT_EQ(top.update->notes, "n");

    // Both platforms carry complete entries, so getting "l" and "ls" shows that the entry is
    // picked by the target name and not by its position: the windows entry comes first.
    ReleaseCheck perTarget = check(R"({"version":"0.2.5","platforms":{
        "windows-x86_64":{"url":"w","signature":"ws"},"linux-x86_64":{"url":"l","signature":"ls"}}})");
    ASSERT_TRUE(perTarget.update) << perTarget.error;
    EXPECT_EQ(perTarget.update->url, "l");
    EXPECT_EQ(perTarget.update->signature, "ls");

    // The base manifest would be offered by itself, so the error expected below can only come from
    // the added member. The string needs a name because the list in the loop keeps just its
    // c_str() pointer.
    const std::string deep = test::withDeepMember(R"({"version":"0.2.5","url":"u","signature":"s"})", 200'000);
    // The same version as the running one is not a failure: no update, and an empty error.
    ReleaseCheck current = check(R"({"version":"0.2.4","url":"u","signature":"s"})");
    EXPECT_FALSE(current.update);
    EXPECT_TRUE(current.error.empty());

    // Each entry breaks one need: a JSON object, a version that is a string, both url and
    // signature, and an entry for this target when platforms is given. An error must be set, or a
    // broken manifest would look like being up to date.
    for (const char* unusable :
         {"", "null", "[]", "<html>", R"({"url":"u","signature":"s"})", R"({"version":5})",
          R"({"version":"0.2.5","url":"u"})", R"({"version":"0.2.5","signature":"s"})",
          R"({"version":"0.2.5","platforms":{"windows-x86_64":{"url":"w","signature":"s"}}})",
          R"({"version":"0.2.5","platforms":"linux"})",
          deep.c_str()}) {
        ReleaseCheck result = check(unusable);
        EXPECT_FALSE(result.update) << unusable;
        EXPECT_FALSE(result.error.empty()) << unusable;
    }
}

// A fake network and launcher around a real signature made with minisign. While `slow` is set,
// answers wait in `inFlight` until the test delivers them.
struct FakeWorld {
    explicit FakeWorld(const std::string& keyFile = keyA) : key(keyFile) {}
    std::string key;
    // Keyed by URL; a URL without an entry answers with status 0 and the error "offline".
    std::map<std::string, HttpAnswer> answers;
    std::vector<std::string> launched;
    bool slow = false;
    std::vector<std::function<void()>> inFlight;
    // Counts cancellations only. Cancelling leaves the answer in inFlight, so a test can still
    // deliver it late.
    int cancelled = 0;
    std::map<std::string, size_t> limits;  // url -> the most bytes the updater would take
    // Must stay below key, since members are initialised in order of declaration and this
    // initialiser reads key. The callbacks capture this, so a FakeWorld must not be copied or
    // moved.
    Updater updater{{"https://games.test/updates/zephlark/windows.json", base64(key),
                     "linux-x86_64", "0.2.4"},
                    [this](const std::string& url, size_t maxBytes, std::function<void(HttpAnswer)> done) {
                        limits[url] = maxBytes;
                        auto it = answers.find(url);
                        HttpAnswer answer = it == answers.end() ? HttpAnswer{0, {}, "offline"} : it->second;
                        // The answer is captured by value: a later change to answers does not
                        // alter a request already under way. When not slow, done runs before the
                        // updater has received the cancel function returned below.
                        if (slow) inFlight.push_back([done, answer] { done(answer); });
                        else done(answer);
                        return [this] { ++cancelled; };
                    },
                    [this](const std::string& installer) {
                        // The text returned here comes back as the error of the install call, so a
                        // test sees a launch by this list and not by a successful result.
                        launched.push_back(installer);
                        return std::string("launcher stub");
                    }};

    // Version, installer bytes and signature are set independently, so a test can make any one of
    // them disagree with the others. The defaults fit signedData and keyA.
    void offer(const std::string& installer, const char* version = "0.2.5",
               const std::string& signature = signedByA) {
        answers["https://games.test/updates/zephlark/windows.json"] = {
            200,
            json{{"version", version}, {"url", "https://games.test/setup"}, {"signature", base64(signature)}}.dump(),
            {}};
        answers["https://games.test/setup"] = {200, installer, {}};
    }
    // The callback writes to a local by reference, so this suits only operations that reply before
    // they return. One left waiting by slow would later write to a dead variable.
    CallResult call(void (Updater::*operation)(Reply)) {
        CallResult result;
        (updater.*operation)([&](CallResult r) { result = std::move(r); });
        return result;
    }
};

// The steps share one world and build on each other: each check replaces the offer that the next
// download uses.
TEST(Updater, RunsOnlyAVerifiedInstallerOfTheOfferedRelease) {
    FakeWorld world;
    EXPECT_EQ(world.call(&Updater::downloadAndInstall).error, "no update has been offered");
    EXPECT_EQ(world.call(&Updater::install).error, "no verified installer has been downloaded");

    world.offer("installer bytes v0.2.6\n");  // not the bytes that were signed
    CallResult check = world.call(&Updater::check);
    ASSERT_TRUE(check.ok) << check.error;
    json offered = json::parse(check.value);
    EXPECT_EQ(offered["version"], "0.2.5");
    EXPECT_EQ(offered["rawJson"]["url"], "https://games.test/setup");
    EXPECT_EQ(world.call(&Updater::downloadAndInstall).error, "the installer's signature does not match");
    // The rejected download must leave nothing behind that a separate install could launch.
    EXPECT_EQ(world.call(&Updater::install).error, "no verified installer has been downloaded");
    EXPECT_TRUE(world.launched.empty());

    // A genuine installer of 0.2.5 (its signed comment says so) offered as 0.2.6.
    world.offer(signedData, "0.2.6");
    // The signature fits these bytes, so the refusal below comes from comparing the offered 0.2.6
    // with the signed comment's 0.2.5.
    world.call(&Updater::check);
    EXPECT_EQ(world.call(&Updater::downloadAndInstall).error, "the installer is signed as another release");
    EXPECT_TRUE(world.launched.empty());

    world.offer(signedData);
    world.call(&Updater::check);
    world.call(&Updater::downloadAndInstall);
    // Exactly one launch in the whole test, with the bytes that were signed.
    EXPECT_EQ(world.launched, std::vector<std::string>{signedData});
    // Neither answer is read past a bound, so no server can fill the host's memory.
    EXPECT_EQ(world.limits.at("https://games.test/setup"), maxInstallerBytes);
    EXPECT_EQ(world.limits.at("https://games.test/updates/zephlark/windows.json"), maxManifestBytes);

    world.answers.clear();
    CallResult offline = world.call(&Updater::check);
    EXPECT_FALSE(offline.ok);
    EXPECT_EQ(offline.error, "the update endpoint is unreachable: offline");
}

TEST(Updater, ClosingEndsADownloadStillOnItsWay) {
    FakeWorld world;
    world.offer(signedData);
    // The check has to finish before slow is set, as a download needs an offer.
    ASSERT_TRUE(world.call(&Updater::check).ok);
    world.slow = true;
    // Stays empty until the callback runs, which tells "no reply yet" from a reply.
    std::optional<CallResult> download;
    world.updater.download([&](CallResult result) { download = std::move(result); });
    EXPECT_EQ(world.call(&Updater::check).error, "the updater is busy");
    EXPECT_TRUE(world.call(&Updater::close).ok);
    // The call fails at once and the GET is ended; the updater takes the next check.
    ASSERT_TRUE(download);
    EXPECT_EQ(download->error, "the update was closed");
    EXPECT_EQ(world.cancelled, 1);
    // Not made through call(), because this reply stays pending; the callback captures nothing.
    world.updater.check([](CallResult) {});
    // The installer's GET is entry 0 and this check is entry 1; the check refused as busy sent no
    // request.
    EXPECT_EQ(world.inFlight.size(), 2u);

    world.inFlight[0]();  // the installer arrives after all: it is dropped
    EXPECT_EQ(world.call(&Updater::install).error, "no verified installer has been downloaded");
    EXPECT_TRUE(world.launched.empty());
}

// A release key of our own (made with minisign, its secret key dropped): the same installer
// signed with several trusted comments.
const std::string keyC =
    "untrusted comment: minisign public key 22062B20B5FE9139\n"
    "RWQ5kf61ICsGItzDdEUuZLs9TuUOJU4LIeuzqycar60v1wlToRzWwKU0\n";

// The second line signs the installer and is the same for every comment. The global signature also
// covers the trusted comment, so each comment needs its own.
std::string signedByC(const std::string& comment, const std::string& globalSignature) {
    return "untrusted comment: signature from minisign secret key\n"
           "RUQ5kf61ICsGIlrQ642gE7syJvorcNiAPee6kK5WTCAHKYwT/OYANduhjVsXSp7ZFAUr1Prp5G8vSzEilfmJG28DDzie59RRnwk=\n"
           "trusted comment: " + comment + "\n" + globalSignature + "\n";
}

TEST(Updater, RunsOnlyAnInstallerSignedAsThisProductsOfferedVersion) {
    // The last two comments contain "zephlark 0.2.5" in full, so a mere substring search would let
    // them run: the whole comment has to match.
    struct Case {
        std::string comment, globalSignature;
        bool runs;
    } cases[] = {
        {"zephlark 0.2.5", "nkPT1DLuk8nfAWGxuDuR6pAmnaf2uYVM+ToAeqKZIPlLXYDvPMAw6GyQj3MtOLSp9WbfSP1xaRdvu0U1dyGjCg==", true},
        {"otherproduct 0.2.5", "FFlQNKrDbuIaxuOgfeB/AdbnNBd8K9byZ+UaFznaTD5XZhZ0VE/0QHqH6PKYlugsxcQ1NpgtLenrvYnqMsC5BQ==", false},
        {"otherproduct zephlark 0.2.5", "lxhKa95Q0XUnsFTfI6sAx8iOrcuY6lJdk+qKl7VPuHXAMydw614kC0R/xd20r9i3OxLtxzXFkmS4XMVvZzRvBg==", false},
        {"zephlark 0.2.5 (otherproduct)", "mFfc4rQRSXN+zMFBrvedzu3Wy2mdF7qg0zITfK5vEBmGUcsZsjfUisPrzLctCyZ6RaXR5gXThepMxB1IvFdgBQ==", false},
    };
    for (const Case& c : cases) {
        FakeWorld world(keyC);
        world.offer(signedData, "0.2.5", signedByC(c.comment, c.globalSignature));
        ASSERT_TRUE(world.call(&Updater::check).ok);
        CallResult result = world.call(&Updater::downloadAndInstall);
        EXPECT_EQ(world.launched.size(), c.runs ? 1u : 0u) << c.comment;
        // The refusal names the release and not the signature, which shows that the signatures
        // themselves were accepted.
        EXPECT_EQ(result.error, c.runs ? "launcher stub" : "the installer is signed as another release") << c.comment;
    }
}

}  // namespace
}  // namespace zl::host
