// The synchronisation client and the key tab's actions.
#include "meta/sync.h"

#include <utility>

#include "platform/detect.h"

namespace zl {

SyncClient::SyncClient(SyncPorts ports, std::string game, CatalogueLookup lookup, std::function<void()> merged)
    : ports_(ports), game_(std::move(game)), lookup_(std::move(lookup)), merged_(std::move(merged)) {}

void SyncClient::attach(MetaStore& meta) { meta_ = &meta; }

void SyncClient::sync(const SyncOptions& options, Done done) {
    if (!meta_ || syncing_ || (!options.join && !keyActive(ports_.store))) {
        if (done) done(syncOffline);  // the one in flight, if any, keeps its flag
        return;
    }
    syncing_ = true;
    next(options, [this, done = std::move(done)](std::string_view outcome) {
        syncing_ = false;
        if (done) done(outcome);
    });
}

void SyncClient::next(const SyncOptions& options, Finish finish) {
    meta_->takeIn();  // another page of the game may have made or settled a sync meanwhile
    MetaRecord& r = meta_->record();
    if (r.out && r.out->refused.empty()) return send(options, false, std::move(finish));
    const bool refusedAsIs = r.out && r.out->join.empty() && r.out->sig == syncSig(r);
    if (!options.join && refusedAsIs) return finish(syncRefused);
    if (!open(options.join)) return finish(syncOffline);
    send(options, false, std::move(finish));
}

// Makes the next logical sync of the record as it stands and stores it before anything is sent.
bool SyncClient::open(const std::optional<std::string>& join) {
    // A join needs this device's own key only as the account it leaves: none is made for it.
    const std::string player = join ? storedPlayerKey(ports_.store) : playerKey(ports_.store, ports_.random);
    const std::string device = deviceId(ports_.store, ports_.random);
    if ((player.empty() && !join) || device.empty()) return false;
    MetaRecord& r = meta_->record();
    repairForSync(r);
    const int id = nextSyncId(r);
    std::optional<std::string_view> joinKey;
    if (join) joinKey = *join;
    const std::string body = protocol::encodeRequest(syncRequest(r, game_, id, joinKey, player, device));
    r.out = OutgoingSync{.id = id, .pend = r.pend, .join = join.value_or(""), .body = body};
    meta_->save();
    return true;
}

void SyncClient::send(const SyncOptions& options, bool rebased, Finish finish) {
    const OutgoingSync& out = *meta_->record().out;
    HttpRequest request{.method = "POST",
                        .url = serverBase(ports_.page) + "/api/sync",
                        .headers = {{"Content-Type", "application/json"}},
                        .body = out.body,
                        .keepalive = options.keepalive};
    ports_.http.send(request, [this, options, rebased, id = out.id, finish = std::move(finish)](const HttpResponse& response) {
        settle(options, rebased, id, response, finish);
    });
}

void SyncClient::settle(const SyncOptions& options, bool rebased, int id, const HttpResponse& response, Finish finish) {
    if (response.failed) return finish(syncOffline);
    // Another page of the game may have settled this sync meanwhile (it sends the same one): what
    // it stored is built upon. Only an answer to the sync under way settles it.
    meta_->takeIn();
    MetaRecord& r = meta_->record();
    if (!r.out || r.out->id != id || !r.out->refused.empty()) return finish(r.seq >= id ? syncOk : syncOffline);
    if (response.success()) {
        auto answer = protocol::decodeAnswer(response.body);
        if (!answer || (answer->id && *answer->id != id)) return finish(syncOffline);
        const std::string joined = r.out->join;
        if (!joined.empty()) adoptKey(ports_.store, joined);
        mergeSyncAnswer(r, *answer, r.out->pend, id, lookup_);
        meta_->save();
        lastSig_ = sig();
        if (merged_) merged_();
        if (options.join && *options.join != joined) return next(options, std::move(finish));
        return finish(syncOk);
    }
    if (response.status >= 500 || response.status == 408 || response.status == 429) return finish(syncOffline);
    auto refusal = protocol::decodeRefusal(response.status, response.body);
    // The server applied later ids for this device than the record knows (a record made afresh):
    // the same sync goes once more under the id after them.
    if (response.status == 409 && refusal && refusal->last && *refusal->last >= id &&
        *refusal->last < protocol::countMax && !rebased) {
        auto request = protocol::decodeRequest(r.out->body);
        if (auto* readable = std::get_if<protocol::SyncRequest>(&request)) {
            readable->id = r.out->id = static_cast<int>(*refusal->last + 1);
            r.out->body = protocol::encodeRequest(*readable);
            meta_->save();
            return send(options, true, std::move(finish));
        }
    }
    r.out->refused = refusal && !refusal->error.empty() ? refusal->error : "refused";
    r.out->sig = syncSig(r);
    meta_->save();
    finish(response.status == 404 ? syncUnknown : syncRefused);
}

std::string SyncClient::sig() const { return meta_ ? syncSig(meta_->record()) : std::string(); }

bool SyncClient::dirty() const {
    if (!meta_) return false;
    const MetaRecord& r = meta_->record();
    return !r.synced || (r.out && r.out->refused.empty()) || sig() != lastSig_;
}

std::string SyncClient::refusal() const {
    const MetaRecord* r = meta_ ? &meta_->record() : nullptr;
    return r && r->out && r->out->join.empty() && r->out->sig == syncSig(*r) ? r->out->refused : std::string();
}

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
