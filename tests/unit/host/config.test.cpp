// The start-up configuration: what makes it fail and what it derives from the settings.
#include <gtest/gtest.h>

#include "host/config.h"
#include "tests/unit/host/signed_fixture.h"

namespace zl::host {
namespace {

// Builds the start-up configuration from one set of valid inputs, then from copies with one
// setting spoiled. The file entries, hashes and key at the top are shared by both tests, and
// inputs() gives each caller a fresh set to change. buildConfig answers with a configuration or an
// error text.
const std::string publicKey = base64(keyA);

// The entries carry no bytes: buildConfig has to accept them by path, without unpacking their
// contents.
const EmbeddedFile entry{"/index.html", nullptr, 0, 0};
const EmbeddedFile script{"/assets/index-1a2b3c4d.js", nullptr, 0, 0};
const EmbeddedFile bothFiles[] = {entry, script};
constexpr std::string_view hashes[] = {"sha256-AAA="};

ConfigInputs inputs() {
    return {bothFiles, hashes, "zephlark", "zephlark.localhost", "https://games.example",
            "https://maker.example", publicKey};
}

TEST(Config, DerivesOriginEndpointAndPolicyFromTheSettings) {
    ConfigBuild built = buildConfig(inputs());
    ASSERT_TRUE(built.config) << built.error;
    EXPECT_EQ(built.config->localOrigin, "zephlark://zephlark.localhost");
    EXPECT_EQ(built.config->updater.endpoint, "https://games.example/updates/zephlark/windows.json");
    // No input holds this number, so the expectation must move with the program's version.
    EXPECT_EQ(built.config->updater.runningVersion, "0.2.4");
    const std::string& policy = built.config->contentSecurityPolicy;
    EXPECT_NE(policy.find("'wasm-unsafe-eval' 'sha256-AAA='"), std::string::npos) << policy;
    // The match at the end also proves that connect-src comes last and admits nothing beyond these
    // two origins.
    EXPECT_TRUE(policy.ends_with("connect-src 'self' https://maker.example https://games.example")) << policy;
}

TEST(Config, RefusesToStartWithoutEntryDocumentOriginOrUsableKey) {
    const EmbeddedFile scriptOnly[] = {script};
    struct Case {
        const char* name;
        ConfigInputs inputs;
    };
    // Every row starts out valid and loses one thing below, so a refusal can only come from that
    // setting.
    Case cases[] = {{"no files", inputs()}, {"no entry document", inputs()}, {"no scheme", inputs()},
                    {"no server", inputs()}, {"bad key", inputs()}};
    cases[0].inputs.files = {};
    cases[1].inputs.files = scriptOnly;
    cases[2].inputs.localScheme = "";
    cases[3].inputs.gameServerOrigin = "";
    cases[4].inputs.updaterPublicKey = "dW50cnVzdGVkIGNvbW1lbnQ6IGJyb2tlbgo=";  // a comment line only
    for (const Case& c : cases) {
        ConfigBuild built = buildConfig(c.inputs);
        EXPECT_FALSE(built.config) << c.name;
        EXPECT_FALSE(built.error.empty()) << c.name;
    }
}

}  // namespace
}  // namespace zl::host
