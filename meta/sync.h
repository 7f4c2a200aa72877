// The cloud synchronisation around the model's merge (meta/key.h): one synchronisation at a time,
// each logical sync stored with its id before it is first sent and sent unchanged until its answer
// is merged (after a reload too), the signature that tells whether anything changed since the last
// one, the three moments a synchronisation starts, and the My key tab's actions. The layer owns
// one SyncClient and hands it its MetaStore; what is shown stays with the layer (callbacks).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "meta/key.h"
#include "meta/store.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/http.h"
#include "platform/page.h"
#include "platform/random_bytes.h"
#include "platform/store.h"

namespace zl {

inline constexpr std::string_view syncOk = "ok";
inline constexpr std::string_view syncUnknown = "unknown";  // the server does not know the key
inline constexpr std::string_view syncOffline = "offline";  // no usable answer; nothing changed
inline constexpr std::string_view syncRefused = "refused";  // the server cannot take the record as it is
inline constexpr double firstSyncDelayMs = 1200;

struct SyncPorts {
    Store& store;
    RandomBytes& random;
    Http& http;
    Page& page;
};

struct SyncOptions {
    std::optional<std::string> join{};  // a typed key to join
    bool keepalive = false;             // the request must outlive the page
};

class SyncClient {
public:
    using Done = std::function<void(std::string_view outcome)>;

    // lookup: the layer's current catalogue. merged runs after an answer was merged and saved: the
    // layer puts its looks on again and shows its current view afresh.
    SyncClient(SyncPorts ports, std::string game, CatalogueLookup lookup, std::function<void()> merged);

    void attach(MetaStore& meta);  // until then every synchronisation answers "offline"

    // "ok", "unknown", "refused" or "offline", always through done (at once when nothing is sent).
    // A sync under way goes first, unchanged; a join asked for meanwhile follows it. A sync the
    // server refused is not sent again until the record changes.
    void sync(const SyncOptions& options, Done done = {});
    bool syncing() const { return syncing_; }
    std::string sig() const;
    bool dirty() const;  // never synchronised, a sync under way, or changed since the last one
    // Why the server refused this device's record, while that stands; else empty.
    std::string refusal() const;

    // When a synchronisation starts by itself: once, firstSyncDelayMs after the layer's start,
    // and when the page is hidden with something to send. Both only while the key is active.
    void scheduleFirst(Clock& clock);
    void pageHidden();

    SyncPorts ports() const { return ports_; }

private:
    using Finish = std::function<void(std::string_view outcome)>;
    void next(const SyncOptions& options, Finish finish);
    bool open(const std::optional<std::string>& join);
    void send(const SyncOptions& options, bool rebased, Finish finish);
    void settle(const SyncOptions& options, bool rebased, int id, const HttpResponse& response, Finish finish);

    SyncPorts ports_;
    std::string game_;
    CatalogueLookup lookup_;
    std::function<void()> merged_;
    MetaStore* meta_ = nullptr;
    bool syncing_ = false;
    std::string lastSig_;
};

// The My key tab's actions ("makekey", "copykey", "usekey"), with what they need of the layer.
struct KeyActions {
    SyncClient& sync;
    Clipboard& clipboard;
    std::function<void(std::string_view text)> toast;
    std::function<void()> openShop;     // show the shop view (again)
    std::function<void()> openKeyTab;   // the shop view on its "key" tab
    std::function<bool()> selectKey{};  // select the shown key's text; false when it is not shown
};

void makeKey(const KeyActions& actions);
void copyKey(const KeyActions& actions);
// field: the key field's text; none when the field is not there.
void useKey(const KeyActions& actions, std::optional<std::string_view> field);

}  // namespace zl
