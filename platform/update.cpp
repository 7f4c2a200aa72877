// The update check on each platform and its schedule. Every step answers on the game's thread;
// each callback carries what the next step needs, so nothing is held between checks.
#include "platform/update.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/detect.h"
#include "platform/json_read.h"
#include "platform/version.h"

namespace zl {

using json = nlohmann::ordered_json;

namespace {

// Used when the delay given is not a positive finite number.
constexpr double defaultUpdateDelayMs = 2500;

// None for a value that is no object, a missing member or one that is not a string, so callers
// need no type checks of their own.
std::optional<std::string> textMember(const json& record, std::string_view name) {
    if (!record.is_object()) return std::nullopt;
    auto it = record.find(name);
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The first downloaded bundle of the version that did not fail; a refused list counts as none.
std::optional<std::string> readyBundle(const NativeAnswer& listed, const std::string& version) {
    if (!listed.ok || !listed.value.is_object()) return std::nullopt;
    auto bundles = listed.value.find("bundles");
    if (bundles == listed.value.end() || !bundles->is_array()) return std::nullopt;
    for (const json& bundle : *bundles) {
        // A bundle without a version matches no version and is skipped; one without a status is
        // not in error and stays a candidate.
        if (textMember(bundle, "version") != version || textMember(bundle, "status") == "error") continue;
        // A match without an id cannot be named to the module, so the search goes on to the next
        // bundle.
        if (auto id = textMember(bundle, "id")) return id;
    }
    return std::nullopt;
}

// Wraps done so that each failure outcome starts with "error: ", which tells it from plain
// outcomes such as "current" or "queued".
UpdateDone failWith(UpdateDone done) {
    return [done](const std::string& message) { done("error: " + message); };
}

// The running game is left alone; the toast appears only once the module has accepted the bundle,
// so it promises nothing that was refused.
void queueForNextLaunch(NativeModule module, const UpdateCheck& check, const std::string& version,
                        const std::string& id, UpdateDone done) {
    module.call("next", json{{"id", id}}, [check, version, done](const NativeAnswer& queued) {
        if (!queued.ok) return failWith(done)(queued.error);
        if (check.messages.toast)
            check.messages.toast(check.title + " " + version + " is ready. It starts next time you open the game.");
        done("queued");
    });
}

// After the manifest offered a newer version: switch to a downloaded bundle once per offered
// version, else queue the bundle (downloading it first when there is none) for the next launch.
void takeBundle(UpdatePorts ports, NativeModule module, const UpdateCheck& check, const json& manifest,
                const std::string& version, UpdateDone done) {
    // The answer may come after this call has returned, so the callback copies the check, manifest
    // and version rather than keeping references.
    module.call("list", [=](const NativeAnswer& listed) {
        const auto bundle = readyBundle(listed, version);
        // One key per game, holding the last version tried. If it holds 1.3, an offer of 1.3 is
        // queued instead of switched to, while 1.4 gets its own try and replaces it.
        const std::string triedKey = std::string(updateTriedPrefix) + check.game;
        const StoreRead tried = ports.store.get(triedKey);
        const bool triedAlready = tried.status == StoreStatus::ok && tried.text == version;
        if (bundle && !triedAlready) {
            // Written before the switch is asked for, so a switch that fails is not repeated at
            // each check. If the write fails, a later check may try the same version again.
            ports.store.set(triedKey, version);  // a failed write is ignored
            module.call("set", json{{"id", *bundle}}, [done](const NativeAnswer& set) {
                if (!set.ok) return failWith(done)(set.error);
                done("switching");
            });
            return;
        }
        // Reached with a bundle only when this version was already tried.
        if (bundle) return queueForNextLaunch(module, check, version, *bundle, done);

        // Files that will run as the game are fetched only with a checksum the shell verifies.
        const auto url = textMember(manifest, "url");
        // An empty checksum is refused like a missing one, before anything is downloaded.
        const auto sha256 = textMember(manifest, "sha256");
        if (!url) return failWith(done)("the update manifest has no url");
        if (!sha256 || sha256->empty()) return failWith(done)("the update manifest has no sha256");
        // A fresh download is queued, not switched to, and leaves the tried key alone. A later
        // check that still finds this version newer can then switch to it from the list.
        module.call("download", json{{"url", *url}, {"version", version}, {"checksum", *sha256}},
                    [=](const NativeAnswer& downloaded) {
                        if (!downloaded.ok) return failWith(done)(downloaded.error);
                        const auto id = textMember(downloaded.value, "id");
                        if (!id) return failWith(done)("the downloaded bundle has no id");
                        queueForNextLaunch(module, check, version, *id, done);
                    });
    });
}

// The steps run in a chain: report the app ready, fetch the manifest, compare versions, take the
// bundle. Each starts only when the one before has succeeded, and each way out calls done with an
// outcome.
void checkAndroid(UpdatePorts ports, const UpdateCheck& check, UpdateDone done) {
    auto module = nativeModule(ports.page, settings::liveUpdateModule);
    if (!module) return done("no-plugin");
    module->call("notifyAppReady", [=, module = *module](const NativeAnswer& ready) {
        if (!ready.ok) return failWith(done)(ready.error);
        // The base is joined as it stands, so it should not end in a slash.
        HttpRequest request{.url = check.base + "/updates/" + check.game + "/android.json", .noStore = true};
        ports.http.send(request, [=](const HttpResponse& response) {
            // A request that failed is an error; an answer that came without success only means
            // there is no manifest to act on.
            if (response.failed) return failWith(done)(response.error);
            if (!response.success()) return done("no-manifest");
            const json manifest = readJson(response.body);
            if (manifest.is_discarded()) return failWith(done)("the update manifest is not JSON");
            const auto version = textMember(manifest, "version");
            // A manifest without a version counts as current too, so it starts no download.
            if (!version || !newerVersion(*version, check.version)) return done("current");
            takeBundle(ports, module, check, manifest, *version, done);
        });
    });
}

void checkWindows(UpdatePorts ports, const UpdateCheck& check, UpdateDone done) {
    ports.updater.check([=](const UpdateOffer& offer) {
        // The error is looked at first, so a failed check is not reported as current merely
        // because it carries no version.
        if (offer.error) return failWith(done)(*offer.error);
        if (!offer.version) return done("current");
        if (check.messages.notice) check.messages.notice("Updating " + check.title + " to version " + *offer.version + "…");
        ports.updater.downloadAndInstall([check, done](const std::optional<std::string>& error) {
            if (!error) return done("installing");
            // The notice blocks the game: with no install coming it must not stay.
            if (check.messages.clearNotice) check.messages.clearNotice();
            failWith(done)(*error);
        });
    });
}

}  // namespace

// Works on a copy so that an empty base can be filled from the page; a base that was given is
// kept. Platforms other than the two named end at once with "web".
void checkForUpdate(UpdatePorts ports, const UpdateCheck& given, UpdateDone done) {
    UpdateCheck check = given;
    if (check.base.empty()) check.base = serverBase(ports.page);
    const std::string_view kind = platformKind(ports.page);
    if (kind == platformAndroid) checkAndroid(ports, check, std::move(done));
    else if (kind == platformWindows) checkWindows(ports, check, std::move(done));
    else done("web");
}

// The whole text must be a number: "1500" gives 1500, while "1500ms", "0", "-5", "inf" and empty
// text give the default 2500.
double updateDelayMs(std::string_view delay) {
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string text(delay);
    char* end = nullptr;
    const double ms = std::strtod(text.c_str(), &end);
    const bool number = !text.empty() && end == text.c_str() + text.size() && std::isfinite(ms);
    return number && ms > 0 ? ms : defaultUpdateDelayMs;
}

void scheduleUpdateCheck(UpdatePorts ports, Clock& clock, bool debug, UpdateCheck check,
                         std::function<void(const std::string& outcome)> status, UpdateSwitches switches) {
    // Set before the early return, so the page can read the version even when checks are switched
    // off.
    ports.page.setGlobal("__qmVersion", check.version);
    if (debug || switches.noUpdates) return;
    // Replaces whatever base the check came with; when the switch is empty, checkForUpdate falls
    // back to the server's base.
    check.base = std::move(switches.base);
    clock.setTimeout(updateDelayMs(switches.delay), [ports, check = std::move(check), status = std::move(status)] {
        checkForUpdate(ports, check, [ports, status](const std::string& outcome) {
            // The callback is optional, but the page's global gets the outcome either way, after
            // the callback has run.
            if (status) status(outcome);
            ports.page.setGlobal("__qmUpdate", outcome);
        });
    });
}

}  // namespace zl
