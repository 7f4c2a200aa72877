// The board's answer read, the rank line and the board screen (see board_view.h).
#include "progress/board_view.h"

#include <cmath>

#include "platform/json_numbers.h"
#include "platform/json_read.h"

namespace zl {

using ui::el;
using json = nlohmann::ordered_json;

namespace {

// A whole number from 0 to 2^53, the range a JSON number holds exactly.
std::optional<long long> count(const json& v) {
    auto n = jsonReal(v);
    // The tests come before the cast, so it never meets a fraction or a value too large for long
    // long. NaN fails too, being unequal to its own floor.
    if (!n || *n < 0 || *n > 9007199254740992.0 || *n != std::floor(*n)) return std::nullopt;
    return static_cast<long long>(*n);
}

// Reads one row, all or nothing. The contains tests come first because indexing a const json
// object by an absent key is undefined.
std::optional<BoardEntry> entryOf(const json& v) {
    if (!v.is_object() || !v.contains("rank") || !v.contains("time") || !v.contains("tag") || !v.contains("perks"))
        return std::nullopt;
    auto rank = count(v["rank"]);
    auto time = jsonReal(v["time"]);
    const json& perks = v["perks"];
    if (!rank || !time || !v["tag"].is_string() || !perks.is_object()) return std::nullopt;
    BoardEntry e{*rank, *time, {}, v["tag"].get<std::string>()};
    // Each slot needs a whole level from 0 to maxPerkLevel; one that is missing or out of range
    // drops the row. slot.level points to the matching member of Perks.
    for (const PerkSlot& slot : perkSlots) {
        auto level = perks.contains(slot.id) ? jsonWhole(perks[std::string(slot.id)]) : std::nullopt;
        if (!level || *level < 0 || *level > maxPerkLevel) return std::nullopt;
        e.perks.*slot.level = *level;
    }
    return e;
}

// readGhost takes text, so the object is written out again. A record that fails here leaves the
// rest of the answer standing, unlike a bad row.
std::optional<GhostRecord> recordOf(const json& v) { return v.is_object() ? readGhost(v.dump()) : std::nullopt; }

std::string number(const ScreenState& s, long long n) { return s.localeNumber ? s.localeNumber(n) : groupDigits(n); }

// "E2 W1 B0 H3", read out as "Engine 2, Wings 1, Booster 0, Hull 3".
ui::Node perksCell(const Perks& perks) {
    std::string shown, spoken;
    for (const PerkDef& perk : perkDefs) {
        const PerkSlot* slot = findPerkSlot(perk.id);
        const std::string level = std::to_string(perks.*slot->level);
        shown += (shown.empty() ? "" : " ") + std::string(1, perk.name[0]) + level;
        spoken += (spoken.empty() ? "" : ", ") + std::string(perk.name) + " " + level;
    }
    return el("td", "perks").add(el("span", "", shown).attr("aria-hidden", "true")).add(el("span", "sr-only", spoken));
}

// The four cells follow the order of the headings in boardScreen, whose gap row spans the same
// four.
ui::Node rowOf(const BoardEntry& e, bool mine) {
    ui::Node row = el("tr", mine ? "mine" : "");
    row.push(el("td", "rank", "#" + std::to_string(e.rank)));
    row.push(el("td", "time", formatTime(e.time)));
    ui::Node tag = el("td", "tag", e.tag);
    if (mine) tag.push(el("span", "you", " · you"));
    row.push(std::move(tag));
    row.push(perksCell(e.perks));
    return row;
}

}  // namespace

std::optional<BoardAnswer> readBoardAnswer(std::string_view text) {
    const json v = readJson(text);
    if (!v.is_object() || !v.contains("runs") || !v.contains("top") || !v["top"].is_array()) return std::nullopt;
    auto runs = count(v["runs"]);
    if (!runs) return std::nullopt;
    BoardAnswer a{.runs = *runs};
    // One unreadable row rejects the whole answer instead of leaving a hole in the ranks.
    for (const json& row : v["top"]) {
        auto e = entryOf(row);
        if (!e) return std::nullopt;
        a.top.push_back(std::move(*e));
    }
    // The player's row and the percentile stand or fall together: with "mine" present both must
    // read. Without it the percentile stays 0, and standing does not print it.
    if (v.contains("mine")) {
        a.mine = entryOf(v["mine"]);
        auto percentile = v.contains("percentile") ? count(v["percentile"]) : std::nullopt;
        if (!a.mine || !percentile) return std::nullopt;
        a.percentile = *percentile;
    }
    if (v.contains("leader")) a.leader = recordOf(v["leader"]);
    if (v.contains("ahead")) a.ahead = recordOf(v["ahead"]);
    return a;
}

namespace {

// "#42 of 1,310 today · top 4 %", or that the player has no run on the board.
std::string standing(const ScreenState& s, const BoardAnswer& a) {
    if (!a.mine) return "Not on today's board yet";
    return "#" + number(s, a.mine->rank) + " of " + number(s, a.runs) + " today · top " + std::to_string(a.percentile) +
           " %";
}

}  // namespace

std::string rankLine(const ScreenState& s, const BoardState& board) {
    switch (board.phase) {
        case BoardState::Phase::checking: return "Checking your run…";
        case BoardState::Phase::offline: return "Board offline";
        case BoardState::Phase::answered: break;
    }
    return standing(s, board.answer);
}

// Matches the ahead record to a row by exact time. With the player at rank 42 and no match the
// answer is 41; with neither a match nor a player's row it is 0, which boardScreen takes as no
// rank to offer.
long long aheadRank(const BoardAnswer& a) {
    if (!a.ahead) return 0;
    for (const BoardEntry& e : a.top)
        if (e.time == a.ahead->time) return e.rank;
    return a.mine ? a.mine->rank - 1 : 0;
}

void pushRankLine(const ScreenState& s, const BoardState& board, ui::Node& screen) {
    // Read out when the answer replaces "Checking your run…".
    screen.push(el("p", "lead rank-line", rankLine(s, board)).id(rankLineId).attr("aria-live", "polite"));
    screen.push(ui::button("btn small ghost", "Today's board", "board"));
}

Screen boardScreen(const ScreenState& s, const BoardState& board, std::string_view back) {
    ui::Node screen = el("div", "screen board").id(screenRootId).attr("data-screen", "board");
    screen.push(el("div", "topbar").add(ui::button("btn small ghost back", "← Back", back)));
    screen.push(el("h2", "title", "Today's board").id(screenTitleId));
    // While a question is out the last answer stays on screen; offline, nothing stale is shown.
    const BoardAnswer& a = board.answer;
    const bool offline = board.phase == BoardState::Phase::offline;
    // Checking with rows from the last answer keeps them on screen, checking without rows shows
    // the loading text, and an answer without rows is known but draws no table.
    const bool known = !offline && (board.phase == BoardState::Phase::answered || !a.top.empty());
    std::string lead = offline ? "Board offline. Your runs wait here and go when it is back."
                       : !known ? "Loading today's board…"
                       : a.runs == 0 ? "No runs on today's board yet. Be the first!"
                                     : standing(s, a);
    screen.push(el("p", "lead", lead).attr("role", "status"));

    if (known && !a.top.empty()) {
        ui::Node table = el("table", "board-table");
        table.push(el("caption", "sr-only", "Today's top " + std::to_string(a.top.size())));
        ui::Node head = el("tr");
        for (std::string_view h : {"Rank", "Time", "Player", "Perks"}) head.push(el("th", "", h).attr("scope", "col"));
        table.push(el("thead").add(std::move(head)));
        ui::Node body = el("tbody");
        bool mineShown = false;
        for (const BoardEntry& e : a.top) {
            // Tag and rank are compared together, since neither alone has to be unique: the tag is
            // four letters, and equal times share a rank.
            const bool mine = a.mine && e.tag == a.mine->tag && e.rank == a.mine->rank;
            mineShown = mineShown || mine;
            body.push(rowOf(e, mine));
        }
        // A player outside the listed rows gets a row of their own below the dots, at rank 42 as
        // at rank 11, where nothing is really left out.
        if (a.mine && !mineShown) {
            body.push(el("tr", "gap").add(el("td", "", "…").attr("colspan", "4").attr("aria-hidden", "true")));
            body.push(rowOf(*a.mine, true));
        }
        table.push(std::move(body));
        screen.push(std::move(table));
    }

    // The first button that passes through mark gets the focus attribute and later ones go
    // unchanged. The sprint button at the end is pushed in every case, so exactly one button
    // carries it.
    bool marked = false;
    auto mark = [&marked](ui::Node button) {
        if (marked) return button;
        marked = true;
        return std::move(button).attr(ui::focusAttr, "");
    };
    const long long ahead = aheadRank(a);
    // Rank 1 is left to the leader button below, so that the same ghost is not offered twice. A
    // player at rank 2 sees the leader button alone; one at rank 42 can get both.
    if (known && a.ahead && ahead > 1)
        screen.push(mark(ui::button("btn primary", "Race the ghost of #" + std::to_string(ahead), "race-ghost", "ahead")));
    // The button is built before mark's body runs, so marked still tells here whether the ahead
    // button took the primary style. A player at rank 1 gets no leader to race.
    if (known && a.leader && !(a.mine && a.mine->rank == 1))
        screen.push(mark(ui::button(marked ? "btn" : "btn primary", "Race the leader", "race-ghost", "leader")));
    if (offline) screen.push(mark(ui::button("btn", "Try again", "board")));
    screen.push(mark(ui::button("btn daily", "Race today's sprint", "daily")));
    return {std::move(screen), ScreenMode::plain, std::string(back)};
}

}  // namespace zl
