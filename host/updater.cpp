// The self-updater's rules: which release to take, and that nothing unverified ever runs.
#include "host/updater.h"

#include <span>

#include "host/identity.h"

namespace zl::host {

namespace {

std::string signatureProblem(SignatureCheck check) {
    switch (check) {
    case SignatureCheck::valid: return {};
    case SignatureCheck::malformed: return "the installer's signature is malformed";
    case SignatureCheck::otherKey: return "the installer is signed with another key";
    case SignatureCheck::invalid: return "the installer's signature does not match";
    }
    // Reached only by a value outside the cases above, so that even then the caller gets a
    // non-empty error and does not take it for success.
    return "the installer's signature could not be checked";
}

// Releases are signed with the trusted comment "<product> <version>" (host/README.md): the
// comment must read exactly so, or another product's installer, or an older genuine one offered
// as newer, would pass.
bool namesRelease(const std::optional<std::string>& comment, std::string_view version) {
    // A signature without a trusted comment fails too. For version 0.2.5 the comment must be the
    // product name, one space and "0.2.5", with nothing before or after.
    return comment && *comment == std::string(productName) + " " + std::string(version);
}

}  // namespace

Updater::Updater(UpdaterSettings settings, HttpGet get, LaunchInstaller launch)
    : settings_(std::move(settings)), get_(std::move(get)), launch_(std::move(launch)) {}

// Callers test fetch_ first: starting over a running GET would overwrite its Fetch, and the call
// waiting on it would go unanswered. The callback holds a bare this, so the updater must outlive
// the GET.
void Updater::startFetch(const std::string& url, size_t maxBytes, std::function<void(HttpAnswer)> done,
                         std::function<void()> closed) {
    const unsigned ticket = ++fetches_;
    // Stored before get_ runs, because the answer may arrive inside that call and must find its
    // fetch.
    fetch_ = Fetch{{}, std::move(closed)};
    CancelGet cancel = get_(url, maxBytes, [this, ticket, done = std::move(done)](HttpAnswer answer) {
        // The ticket also catches a late answer after a new GET has begun: closing fetch 1 moves
        // the counter to 2, the next GET takes 3, and an answer holding 1 matches neither.
        if (ticket != fetches_ || !fetch_) return;  // closed meanwhile: its call is answered
        // Cleared before done runs, so that done finds the updater idle and may start another GET.
        fetch_.reset();
        done(std::move(answer));
    });
    // If done has already started a further GET, the ticket differs and this older cancel stays
    // out of the new Fetch.
    if (ticket == fetches_ && fetch_) fetch_->cancel = std::move(cancel);  // unless it answered at once
}

void Updater::check(Reply reply) {
    if (fetch_) return reply(CallResult::failure("the updater is busy"));
    auto answered = [this, reply](HttpAnswer answer) {
        // Status 0 has no number worth showing, so the error text is given instead; a 404 reads
        // "the update endpoint answered 404".
        if (answer.status != 200) {
            reply(CallResult::failure(answer.status ? "the update endpoint answered " +
                                                          std::to_string(answer.status)
                                                    : "the update endpoint is unreachable: " +
                                                          answer.error));
            return;
        }
        ReleaseCheck result = checkRelease(answer.body, settings_.target, settings_.runningVersion);
        if (!result.error.empty()) return reply(CallResult::failure(result.error));
        // An earlier offer and its verified installer stay as they were.
        if (!result.update) return reply(CallResult::success(nullptr));
        // An installer verified for another version must go, or install would run it under the new
        // offer. When the version is the same it is kept, and checking again costs no second
        // download.
        if (!offered_ || offered_->version != result.update->version) verified_.reset();
        offered_ = std::move(result.update);
        reply(CallResult::success({{"version", offered_->version},
                                   {"currentVersion", settings_.runningVersion},
                                   {"date", offered_->pubDate},
                                   {"body", offered_->notes},
                                   {"rawJson", offered_->manifest}}));
    };
    startFetch(settings_.endpoint, maxManifestBytes, answered,
               [reply] { reply(CallResult::failure("the update was closed")); });
}

// The path shared by download and downloadAndInstall. An installer already verified answers at
// once, even while a check is on its way; otherwise there must be an offer and no running GET.
void Updater::fetchInstaller(std::function<void(std::string error)> done) {
    if (verified_) return done({});
    if (!offered_) return done("no update has been offered");
    if (fetch_) return done("the updater is busy");
    // A copy, so the answer is judged by the signature and version that belong to the requested
    // url, whatever offered_ holds by then.
    Release release = *offered_;
    auto answered = [this, release, done](HttpAnswer answer) {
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
        if (!namesRelease(trustedComment(release.signature), release.version))
            return done("the installer is signed as another release");
        // The only place that fills verified_, reached after the key, the signature and the
        // trusted comment have each passed. The body is moved only now because bytes is a view
        // into it.
        verified_ = std::move(answer.body);
        done({});
    };
    startFetch(release.url, maxInstallerBytes, answered, [done] { done("the update was closed"); });
}

void Updater::download(Reply reply) {
    fetchInstaller([reply](std::string error) {
        reply(error.empty() ? CallResult::success(nullptr) : CallResult::failure(error));
    });
}

void Updater::install(Reply reply) {
    if (!verified_) return reply(CallResult::failure("no verified installer has been downloaded"));
    // verified_ is kept when the launch fails, so install can be tried again without another
    // download.
    std::string error = launch_(*verified_);
    // A successful launch ends the program; reaching here means it did not start.
    reply(CallResult::failure(error.empty() ? "the installer did not start" : error));
}

void Updater::downloadAndInstall(Reply reply) {
    fetchInstaller([this, reply](std::string error) {
        if (!error.empty()) return reply(CallResult::failure(error));
        // verified_ was set before this callback ran, so install finds the installer.
        install(reply);
    });
}

void Updater::close(Reply reply) {
    offered_.reset();
    verified_.reset();
    if (fetch_) {
        // Taken out of fetch_ before cancel and closed run: closed answers a waiting call, and
        // whatever that sets off must find the updater idle.
        Fetch fetch = std::move(*fetch_);
        fetch_.reset();
        // Makes the closed GET's ticket stale, even once another GET fills fetch_.
        ++fetches_;
        // Empty when close is called before get_ has returned its CancelGet.
        if (fetch.cancel) fetch.cancel();
        fetch.closed();
    }
    reply(CallResult::success(nullptr));
}

// The handlers ignore their arguments and hold the updater by reference, so it must outlive their
// use by the router.
void addUpdaterCommands(CommandRouter& router, Updater& updater) {
    router.add("updater.check", [&updater](const json&, Reply reply) { updater.check(reply); });
    router.add("updater.download", [&updater](const json&, Reply reply) { updater.download(reply); });
    router.add("updater.install", [&updater](const json&, Reply reply) { updater.install(reply); });
    router.add("updater.download_and_install",
               [&updater](const json&, Reply reply) { updater.downloadAndInstall(reply); });
    router.add("updater.close", [&updater](const json&, Reply reply) { updater.close(reply); });
}

}  // namespace zl::host
