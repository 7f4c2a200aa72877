// The synchronisation client and the key tab's actions.
#include "meta/sync.h"

#include <utility>

#include "platform/detect.h"
#include "platform/json_read.h"

namespace zl {

using json = nlohmann::ordered_json;

void postSync(SyncPorts ports, SyncRequest body, bool keepalive, std::function<void(const PostSyncResult&)> done) {
    if (body.player.empty()) body.player = playerKey(ports.store, ports.random);
    if (body.player.empty()) return done({});
    body.device = deviceId(ports.store, ports.random);
    HttpRequest request{.method = "POST",
                        .url = serverBase(ports.page) + "/api/sync",
                        .headers = {{"Content-Type", "application/json"}},
                        .body = syncRequestJson(body).dump(),
                        .keepalive = keepalive};
    ports.http.send(request, [done = std::move(done)](const HttpResponse& response) {
        if (!response.failed && response.status == 404) return done({.unknown = true});
        if (!response.success()) return done({});
        // An answer that is not JSON or lacks what a success carries is no answer.
        done({.answer = readSyncResponse(readJson(response.body))});
    });
}

SyncClient::SyncClient(SyncPorts ports, std::string game, CatalogueLookup lookup, std::function<void()> merged)
    : ports_(ports), game_(std::move(game)), lookup_(std::move(lookup)), merged_(std::move(merged)) {}

void SyncClient::attach(MetaStore& meta) { meta_ = &meta; }

void SyncClient::sync(const SyncOptions& options, Done done) {
    if (!meta_ || syncing_ || (!options.join && !keyActive(ports_.store))) {
        if (done) done(syncOffline);  // the one in flight, if any, keeps its flag
        return;
    }
    syncing_ = true;
    auto finish = [this, done = std::move(done)](std::string_view outcome) {
        syncing_ = false;
        if (done) done(outcome);
    };

    std::optional<std::string_view> join;
    if (options.join) join = *options.join;
    const SyncRequest body = syncRequest(meta_->record(), game_, join, {}, {});
    // What stays pending after the answer is what changed while the request ran: the pend of now
    // less the pend of the moment it left. A request with the whole balance (a key's first, a
    // join) carries more than pend; taking that off pend would lose the difference.
    const int sentPend = meta_->record().pend, seq = body.seq;
    postSync(ports_, body, options.keepalive,
             [this, finish, join = options.join, sentPend, seq](const PostSyncResult& result) {
                 if (result.unknown) return finish(syncUnknown);
                 if (!result.answer) return finish(syncOffline);
                 if (join) adoptKey(ports_.store, *join);
                 // Another page of the game may have merged an answer meanwhile: what it stored
                 // is built upon. An answer for a sequence number it already reached has been
                 // merged there, gems and all.
                 meta_->takeIn();
                 const MetaRecord& r = meta_->record();
                 if (!join && r.synced && r.seq >= seq) return finish(syncOk);
                 mergeSyncAnswer(meta_->record(), *result.answer, sentPend, seq, lookup_);
                 meta_->save();
                 lastSig_ = sig();
                 if (merged_) merged_();
                 finish(syncOk);
             });
}

std::string SyncClient::sig() const { return meta_ ? syncSig(meta_->record()) : std::string(); }

bool SyncClient::dirty() const { return meta_ && (!meta_->record().synced || sig() != lastSig_); }

void SyncClient::scheduleFirst(Clock& clock) {
    clock.setTimeout(firstSyncDelayMs, [this] {
        if (keyActive(ports_.store)) sync({});
    });
}

void SyncClient::pageHidden() {
    if (keyActive(ports_.store) && dirty()) sync({.keepalive = true});
}

void makeKey(const KeyActions& actions) {
    activateKey(actions.sync.ports().store);
    actions.sync.sync({}, [actions](std::string_view) { actions.openShop(); });
    actions.openShop();  // shows the key at once; showing it makes the key when there is none
}

void copyKey(const KeyActions& actions) {
    SyncPorts ports = actions.sync.ports();
    const std::string text = keyDisplay(playerKey(ports.store, ports.random));
    auto selectKey = [actions] {
        if (actions.selectKey && actions.selectKey()) actions.toast("Key selected: copy it with your device.");
    };
    if (!actions.clipboard.available()) return selectKey();
    actions.clipboard.writeText(text, [actions, selectKey](bool written) {
        if (written) actions.toast("Key copied. Keep it somewhere safe.");
        else selectKey();
    });
}

void useKey(const KeyActions& actions, std::optional<std::string_view> field) {
    if (!field) return;
    const auto key = parseKey(*field);
    if (!key) return actions.toast("That does not look like a quolma key. It starts with QUV-.");
    SyncPorts ports = actions.sync.ports();
    if (keyActive(ports.store) && *key == playerKey(ports.store, ports.random))
        return actions.toast("That is already this device's key.");
    actions.toast("Checking your key…");
    actions.sync.sync({.join = *key}, [actions](std::string_view outcome) {
        if (outcome == syncUnknown) return actions.toast("That key was not found. Check it and try again.");
        if (outcome != syncOk) return actions.toast("No connection right now. Try again in a moment.");
        actions.toast("Welcome back! Your things from that key are here.");
        actions.openKeyTab();
    });
}

}  // namespace zl
