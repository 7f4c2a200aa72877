// The daily sprint's world board from the game's side: the stored list of runs not yet taken by
// the server ("zephlark.daily.unsent.v1"), sent one at a time, oldest first, at the start and
// after races until the server answers; and the board's questions, whose answers the screens
// show. The game plays the same without a server: runs wait in the list, the board says offline.
// A run sent twice is harmless (the server answers {"best": false}), so a lost answer only means
// one more send.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"
#include "platform/page.h"
#include "platform/random_bytes.h"
#include "platform/store.h"
#include "progress/board_view.h"
#include "race/ghost.h"

namespace zl {

inline constexpr std::string_view unsentRunsKey = "zephlark.daily.unsent.v1";
// The server takes only today's and yesterday's runs, one best per day: a few entries cover any
// gap between connections.
inline constexpr std::size_t maxUnsentRuns = 4;

struct UnsentRuns {
    int v = 1;
    std::vector<GhostRecord> runs;  // oldest first
};

// The stored list; an unreadable text gives an empty list, an unreadable entry is left out.
UnsentRuns readUnsent(const StoreRead& stored);
std::string writeUnsent(const UnsentRuns& list);
// A day's new best joins the list in place of that day's runs; past maxUnsentRuns the oldest go.
void addUnsent(UnsentRuns& list, GhostRecord run);

// What an answer to a submission means for the run: taken (2xx), refused for good (4xx: it will
// never verify, so it is dropped), or to be sent again (no answer, 5xx, or a 408 or 429 asking to
// come back later).
enum class Delivery { taken, refused, again };
Delivery deliveryOf(const HttpResponse& response);

struct BoardPorts {
    Store& store;
    Http& http;
    Page& page;            // where the server is
    RandomBytes& random;   // the device id, made on first need
};

class DailyBoardClient {
public:
    // shown: today's board changed (asking, answered, offline).
    DailyBoardClient(BoardPorts ports, std::string game, std::function<void(const BoardState&)> shown);

    // A day's best run: stored in the list (sent with the next flush).
    void add(GhostRecord run);
    // Sends the stored runs one after another until the list is empty or one must wait; done
    // learns whether the server took or refused every one. A flush under way takes in later asks.
    void flush(std::function<void(bool reached)> done = {});
    // The board of day after a flush; only the latest question's answer is shown.
    void check(std::string day);
    const BoardState& board() const { return board_; }

private:
    void sendNext();
    void settle(bool reached);
    void drop(const GhostRecord& run);
    void ask(int question);
    // The player as the server names it: the device, and the key when it is on.
    void name(nlohmann::ordered_json& body);

    BoardPorts ports_;
    std::string game_;
    std::function<void(const BoardState&)> shown_;
    BoardState board_;
    bool sending_ = false;
    std::vector<std::function<void(bool)>> waiting_;
    std::vector<GhostRecord> answered_;  // taken or refused in this session, should the store not forget them
    int question_ = 0;  // counts board questions: a late answer to an older one is ignored
};

}  // namespace zl
