// The desktop host's outside bytes: bridge messages with their arguments, the release manifest,
// minisign keys and signatures, and the addresses handed to the system opener.
#include "host/bridge.h"
#include "host/minisign.h"
#include "host/permissions.h"
#include "host/release.h"
#include "tests/fuzz/fuzz_target.h"

using namespace zl;
using namespace zl::host;

ZL_FUZZ_TARGET(bridge) {
    static const CommandRouter router = [] {
        CommandRouter r;
        r.add("app.version", [](const json& args, Reply reply) { reply(CallResult::success(args.dump())); });
        r.add("opener.open_url", [](const json& args, Reply reply) {
            auto url = args.find("url");
            reply(url != args.end() && url->is_string() && isOpenableAddress(url->get<std::string>())
                      ? CallResult::success(nullptr)
                      : CallResult::failure("refused"));
        });
        return r;
    }();
    int answers = 0;
    router.dispatch(input, [&](CallResult) { ++answers; });
    fuzz::expect(answers == 1);  // every message is answered exactly once
}

ZL_FUZZ_TARGET(release_manifest) {
    ReleaseCheck check = checkRelease(input, "linux-x86_64", "0.2.4");
    fuzz::expect(!check.update || (!check.update->url.empty() && !check.update->signature.empty()));
}

ZL_FUZZ_TARGET(minisign) {
    // The first line is a public key file's base64, the rest a signature file's over that line.
    const std::size_t newline = input.find('\n');
    const std::string_view keyText = input.substr(0, newline);
    const std::string_view signature = newline == std::string_view::npos ? "" : input.substr(newline + 1);
    const PublicKey key = parsePublicKey(keyText).value_or(PublicKey{});
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(keyText.data());
    verifySignature(key, {bytes, keyText.size()}, signature);
    trustedComment(signature);
}

ZL_FUZZ_TARGET(opener) {
    if (!isOpenableAddress(input)) return;
    for (unsigned char c : input) fuzz::expect(c >= 0x20 && c != 0x7f);  // nothing opened holds a line break
}
