// The unsent runs, their sending and the board's questions (see daily_board.h).
#include "game/daily_board.h"

#include <algorithm>

#include "meta/key.h"
#include "platform/detect.h"
#include "platform/json_read.h"
#include "platform/record_codec.h"

namespace zl {

namespace {

using json = nlohmann::ordered_json;

// Each run is stored as the JSON object writeGhost makes, nested in the list, so readGhost can
// check every entry on its own.
const codec::Table<UnsentRuns>& unsentTable() {
    static const codec::Table<UnsentRuns> table({
        codec::field<UnsentRuns>("v", &UnsentRuns::v, codec::wholeIn(1, 1)),
        {"runs",
         [](const UnsentRuns& list) -> std::optional<json> {
             json runs = json::array();
             for (const GhostRecord& run : list.runs) runs.push_back(json::parse(writeGhost(run)));
             return runs;
         },
         [](const json& v, UnsentRuns& list) -> std::string {
             if (!v.is_array()) return "bad runs";
             // An entry readGhost turns down is skipped and the others are kept, so one damaged
             // run does not cost the whole list.
             for (const json& entry : v)
                 if (auto run = entry.is_object() ? readGhost(entry.dump()) : std::nullopt) list.runs.push_back(std::move(*run));
             return "";
         }},
    });
    return table;
}

}  // namespace

UnsentRuns readUnsent(const StoreRead& stored) {
    UnsentRuns list;
    if (stored.status != StoreStatus::ok) return list;
    const json v = readJson(stored.text);
    if (!v.is_object() || v.value("v", json()) != json(1)) return list;
    unsentTable().merge(v, list);
    // New runs are appended, so the surplus is cut from the front: a list two over the limit loses
    // its two oldest entries.
    if (list.runs.size() > maxUnsentRuns) list.runs.erase(list.runs.begin(), list.runs.end() - maxUnsentRuns);
    return list;
}

std::string writeUnsent(const UnsentRuns& list) { return unsentTable().write(list).dump(); }

// Keeps one run a day: the new one replaces any of its day and goes to the end. With a list within
// the limit, as readUnsent returns it, one push exceeds it by one at most, so a single erase is
// enough.
void addUnsent(UnsentRuns& list, GhostRecord run) {
    std::erase_if(list.runs, [&run](const GhostRecord& r) { return r.day == run.day; });
    list.runs.push_back(std::move(run));
    if (list.runs.size() > maxUnsentRuns) list.runs.erase(list.runs.begin());
}

Delivery deliveryOf(const HttpResponse& r) {
    // 408 and 429 are picked out before the 4xx range below, which would otherwise count them as
    // refused and have the run dropped.
    if (r.failed || r.status == 408 || r.status == 429) return Delivery::again;
    if (r.status >= 200 && r.status < 300) return Delivery::taken;
    if (r.status >= 400 && r.status < 500) return Delivery::refused;
    return Delivery::again;
}

DailyBoardClient::DailyBoardClient(BoardPorts ports, std::string game, std::function<void(const BoardState&)> shown)
    : ports_(ports), game_(std::move(game)), shown_(std::move(shown)) {}

void DailyBoardClient::add(GhostRecord run) {
    UnsentRuns list = readUnsent(ports_.store.get(unsentRunsKey));
    addUnsent(list, std::move(run));
    ports_.store.set(unsentRunsKey, writeUnsent(list));  // a refused write: the run stays unsent
}

// Callers that come while a sending is under way join it, and settle answers them all together.
// The flag is set before sendNext because that may settle at once, for instance with an empty
// list; set afterwards, it would stay true and block every later flush.
void DailyBoardClient::flush(std::function<void(bool reached)> done) {
    if (done) waiting_.push_back(std::move(done));
    if (sending_) return;
    sending_ = true;
    sendNext();
}

void DailyBoardClient::name(json& body) {
    body["device"] = deviceId(ports_.store, ports_.random);
    if (keyActive(ports_.store))
        if (std::string key = storedPlayerKey(ports_.store); !key.empty()) body["player"] = key;
}

// The list is read afresh for every send: another page of the game may have changed it.
void DailyBoardClient::sendNext() {
    const UnsentRuns list = readUnsent(ports_.store.get(unsentRunsKey));
    // Runs already answered are passed over even if still stored: when the store refuses to remove
    // one, it would otherwise be sent again without end.
    auto next = std::find_if(list.runs.begin(), list.runs.end(), [this](const GhostRecord& run) {
        return std::find(answered_.begin(), answered_.end(), run) == answered_.end();
    });
    // An empty list counts as reached although nothing was sent, so check goes on to ask for the
    // board.
    if (next == list.runs.end()) return settle(true);
    json body{{"game", game_}, {"day", next->day}};
    name(body);
    if (body["device"].get_ref<const std::string&>().empty()) return settle(false);  // no usable store
    body["run"] = json::parse(writeGhost(*next));
    HttpRequest request{.method = "POST",
                        .url = serverBase(ports_.page) + "/api/daily",
                        .headers = {{"Content-Type", "application/json"}},
                        .body = body.dump(),
                        .noStore = true};
    // The run is copied into the callback because next points into a list local to this call,
    // which may be gone when the response comes.
    ports_.http.send(request, [this, run = *next](const HttpResponse& response) {
        // The run stays stored for a later flush, and the runs behind it wait too. A taken or
        // refused run is dropped instead, and the next one follows.
        if (deliveryOf(response) == Delivery::again) return settle(false);
        drop(run);
        sendNext();
    });
}

void DailyBoardClient::drop(const GhostRecord& run) {
    answered_.push_back(run);
    // Read again because the list may have changed while the request was out; only entries equal
    // to the sent run are erased.
    UnsentRuns list = readUnsent(ports_.store.get(unsentRunsKey));
    if (std::erase(list.runs, run) == 0) return;
    if (list.runs.empty()) ports_.store.remove(unsentRunsKey);
    else ports_.store.set(unsentRunsKey, writeUnsent(list));
}

void DailyBoardClient::settle(bool reached) {
    // Both the flag and the waiting list are reset before the callbacks run, so one that calls
    // flush starts a new sending and adds to a fresh list, not to the one being walked.
    sending_ = false;
    for (auto& done : std::exchange(waiting_, {})) done(reached);
}

// Unsent runs go out before the board is asked for, so that its answer can take them in. Each call
// raises question_, which makes the callbacks of earlier calls give up.
void DailyBoardClient::check(std::string day) {
    const int question = ++question_;
    // The last answer of the same day stays on the board until the new one comes.
    if (board_.day != day) board_ = BoardState{.phase = BoardState::Phase::checking, .day = std::move(day)};
    board_.phase = BoardState::Phase::checking;
    shown_(board_);
    flush([this, question](bool reached) {
        if (question != question_) return;  // a later question took over
        if (reached) return ask(question);
        // Only the phase changes, so an earlier answer for the same day is still in board_.
        board_.phase = BoardState::Phase::offline;
        shown_(board_);
    });
}

void DailyBoardClient::ask(int question) {
    json body{{"game", game_}, {"day", board_.day}};
    name(body);
    HttpRequest request{.method = "POST",
                        .url = serverBase(ports_.page) + "/api/daily/board",
                        .headers = {{"Content-Type", "application/json"}},
                        .body = body.dump(),
                        .noStore = true};
    ports_.http.send(request, [this, question](const HttpResponse& response) {
        // Without this test, a slow answer to an earlier question could land on the board of
        // another day.
        if (question != question_) return;
        // A successful response whose body cannot be read counts as offline too, and leaves the
        // previous answer in place.
        auto answer = response.success() ? readBoardAnswer(response.body) : std::nullopt;
        board_.phase = answer ? BoardState::Phase::answered : BoardState::Phase::offline;
        if (answer) board_.answer = std::move(*answer);
        shown_(board_);
    });
}

}  // namespace zl
