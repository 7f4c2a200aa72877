// The self-updater's rules: which release to take, and that nothing unverified ever runs.
#include "host/updater.h"

#include <span>

namespace zl::host {

namespace {

std::string signatureProblem(SignatureCheck check) {
    switch (check) {
    case SignatureCheck::valid: return {};
    case SignatureCheck::malformed: return "the installer's signature is malformed";
    case SignatureCheck::otherKey: return "the installer is signed with another key";
    case SignatureCheck::invalid: return "the installer's signature does not match";
    }
    return "the installer's signature could not be checked";
}

// Whether the comment's last word is the version.
bool namesVersion(std::string_view comment, std::string_view version) {
    const size_t space = comment.rfind(' ');
    return comment.substr(space == std::string_view::npos ? 0 : space + 1) == version;
}

}  // namespace

Updater::Updater(UpdaterSettings settings, HttpGet get, LaunchInstaller launch)
    : settings_(std::move(settings)), get_(std::move(get)), launch_(std::move(launch)) {}

void Updater::check(Reply reply) {
    if (busy_) return reply(CallResult::failure("the updater is busy"));
    busy_ = true;
    get_(settings_.endpoint, maxManifestBytes, [this, reply](HttpAnswer answer) {
        busy_ = false;
        if (answer.status != 200) {
            reply(CallResult::failure(answer.status ? "the update endpoint answered " +
                                                          std::to_string(answer.status)
                                                    : "the update endpoint is unreachable: " +
                                                          answer.error));
            return;
        }
        ReleaseCheck result = checkRelease(answer.body, settings_.target, settings_.runningVersion);
        if (!result.error.empty()) return reply(CallResult::failure(result.error));
        if (!result.update) return reply(CallResult::success(nullptr));
        if (!offered_ || offered_->version != result.update->version) verified_.reset();
        offered_ = std::move(result.update);
        reply(CallResult::success({{"version", offered_->version},
                                   {"currentVersion", settings_.runningVersion},
                                   {"date", offered_->pubDate},
                                   {"body", offered_->notes},
                                   {"rawJson", offered_->manifest}}));
    });
}

void Updater::fetchInstaller(std::function<void(std::string error)> done) {
    if (verified_) return done({});
    if (!offered_) return done("no update has been offered");
    if (busy_) return done("the updater is busy");
    busy_ = true;
    Release release = *offered_;
    get_(release.url, maxInstallerBytes, [this, release, done](HttpAnswer answer) {
        busy_ = false;
        // The page closed the update while the installer was on its way: keep nothing of it.
        if (!offered_) return done("the update was closed");
        if (answer.status != 200)
            return done(answer.status ? "the installer download answered " +
                                            std::to_string(answer.status)
                                      : "the installer download failed: " + answer.error);
        auto key = parsePublicKey(settings_.publicKey);
        if (!key) return done("the updater's public key is unusable");
        auto bytes = std::as_bytes(std::span(answer.body));
        auto check = verifySignature(
            *key, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
            release.signature);
        if (check != SignatureCheck::valid) return done(signatureProblem(check));
        // The signed comment names the release ("zephlark 0.2.5"): an older genuine installer
        // offered under a newer version is refused.
        if (!namesVersion(trustedComment(release.signature).value_or(""), release.version))
            return done("the installer is signed as another version");
        verified_ = std::move(answer.body);
        done({});
    });
}

void Updater::download(Reply reply) {
    fetchInstaller([reply](std::string error) {
        reply(error.empty() ? CallResult::success(nullptr) : CallResult::failure(error));
    });
}

void Updater::install(Reply reply) {
    if (!verified_) return reply(CallResult::failure("no verified installer has been downloaded"));
    std::string error = launch_(*verified_);
    // A successful launch ends the program; reaching here means it did not start.
    reply(CallResult::failure(error.empty() ? "the installer did not start" : error));
}

void Updater::downloadAndInstall(Reply reply) {
    fetchInstaller([this, reply](std::string error) {
        if (!error.empty()) return reply(CallResult::failure(error));
        install(reply);
    });
}

void Updater::close(Reply reply) {
    offered_.reset();
    verified_.reset();
    reply(CallResult::success(nullptr));
}

void addUpdaterCommands(CommandRouter& router, Updater& updater) {
    router.add("updater.check", [&updater](const json&, Reply reply) { updater.check(reply); });
    router.add("updater.download", [&updater](const json&, Reply reply) { updater.download(reply); });
    router.add("updater.install", [&updater](const json&, Reply reply) { updater.install(reply); });
    router.add("updater.download_and_install",
               [&updater](const json&, Reply reply) { updater.downloadAndInstall(reply); });
    router.add("updater.close", [&updater](const json&, Reply reply) { updater.close(reply); });
}

}  // namespace zl::host
