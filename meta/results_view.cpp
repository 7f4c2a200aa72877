// The results additions and the rules behind them: the share message and the row of other games.
#include "meta/results_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "meta/views.h"

namespace zl {

using ui::el;
using ui::Node;

namespace {

// Only spaces, tabs, carriage returns and line feeds count as blank. Blanks inside the text stay,
// and a text of nothing else gives an empty string.
std::string trim(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// Empty fields are kept, so n separators give n + 1 fields and an empty text gives one empty
// field. parseFamilyGames relies on this when it reads parts[0] without a check.
std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        auto at = text.find(sep, start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

// Relative luminance of #rrggbb (0 black, 1 white); the brand blue's for anything else.
double luminance(std::string_view colour) {
    // Reads the two hex digits at an offset and undoes the sRGB curve. std::stoi throws on text
    // that is not a number, so this may run only after the hex check below has passed.
    auto channel = [&](std::size_t at) {
        const double c = std::stoi(std::string(colour.substr(at, 2)), nullptr, 16) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const bool hex = colour.size() == 7 && colour[0] == '#' &&
                     colour.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos;
    // 0.35 lies above the 0.18 limit in resultsAdditions, so a colour that cannot be read gets the
    // dark ink.
    if (!hex) return 0.35;
    return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}

}  // namespace

std::string tileInitial(std::string_view title) {
    // Spaces and ASCII punctuation are passed over until something can be shown: "(zip)" gives "Z"
    // and "2048" gives "2". The cast to unsigned char matters because std::isalnum is undefined
    // for negative values.
    for (std::size_t i = 0; i < title.size(); ++i) {
        const auto c = static_cast<unsigned char>(title[i]);
        if (std::isalnum(c)) return std::string(1, static_cast<char>(std::toupper(c)));
        if (c >= 0x80) {  // a letter beyond ASCII: its whole UTF-8 sequence
            // Continuation bytes have the form 10xxxxxx; taking them along keeps the character
            // from being cut in half.
            std::size_t end = i + 1;
            while (end < title.size() && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) ++end;
            return std::string(title.substr(i, end - i));
        }
    }
    return "?";
}

// A missing title field falls back to the id, while an empty one stays empty: "a|Alpha|#112233;b;"
// gives a with its title and colour, then b titled "b" without a colour.
std::vector<FamilyGame> parseFamilyGames(std::string_view table) {
    std::vector<FamilyGame> out;
    for (auto& entry : split(table, ';')) {
        auto parts = split(entry, '|');
        std::string id = trim(parts[0]);
        if (id.empty()) continue;
        out.push_back({id, parts.size() > 1 ? trim(parts[1]) : id, parts.size() > 2 ? trim(parts[2]) : ""});
    }
    return out;
}

// The day's digits, read as one number, pick the start, so the row changes with the date but is
// the same all day. With five others, 2026-11-28 gives 20261128 % 5 = 3, and steps of three then
// pick places 3, 1, 4 and 2.
std::vector<FamilyGame> otherGamesRow(const std::vector<FamilyGame>& family, std::string_view self,
                                      std::string_view dayKey) {
    std::vector<FamilyGame> others;
    for (auto& g : family)
        if (g.id != self) others.push_back(g);
    std::vector<FamilyGame> row;
    // This must come before the remainder below, which would otherwise divide by zero.
    if (others.empty()) return row;
    long long date = 0;
    for (char c : dayKey)
        if (c >= '0' && c <= '9') date = date * 10 + (c - '0');
    std::size_t n = others.size();
    std::size_t start = static_cast<std::size_t>(date % static_cast<long long>(n));
    for (std::size_t k = 0; k < std::min<std::size_t>(4, n); ++k) {
        const FamilyGame& g = others[(start + 3 * k) % n];
        // When the number of others is a multiple of three, the steps come back to places already
        // taken; the repeats are dropped, so six others give a row of two.
        if (std::find(row.begin(), row.end(), g) == row.end()) row.push_back(g);
    }
    return row;
}

// One closing mark is dropped because the sentence goes on: "You win!" and "Zip" give "You win in
// Zip. Can you beat me?".
std::string shareMessage(std::string_view title, std::string_view gameTitle) {
    std::string t = trim(title);
    if (!t.empty() && (t.back() == '!' || t.back() == '.')) t.pop_back();
    return t + " in " + std::string(gameTitle) + ". Can you beat me?";
}

ResultsAdditions resultsAdditions(std::string_view title, std::string_view gameTitle,
                                  const std::vector<FamilyGame>& row, int tileSerial) {
    Node button = metaButton("qm-sharebtn", "", "share", shareMessage(title, gameTitle));
    button.push(el("i", "qm-plane").attr("aria-hidden", "true"));
    button.push(el("span", "", "Challenge a friend"));
    ResultsAdditions out{std::move(button)};
    if (row.empty()) return out;

    Node games = el("div", "qm-games");
    games.push(el("h3", "qm-games-head", "More quolma games"));
    Node list = el("div", "qm-games-list");
    for (const FamilyGame& g : row) {
        // The serial is raised before use, so a tileSerial of 7 makes the first id "qm-game-8". It
        // is passed by value: the caller has to move its own count on by the number of tiles to
        // keep ids unique.
        std::string tileId = "qm-game-" + std::to_string(++tileSerial);
        std::string colour = g.colour.empty() ? "#2ea9d5" : g.colour;
        // White reads on a tile darker than this, the dark ink on a lighter one (4.5:1 or better).
        std::string ink = luminance(colour) < 0.18 ? "#ffffff" : "#0b1020";
        // tileId is copied, not moved, because the node built next needs the same id for the look
        // to find it.
        out.tiles.push_back({tileId, std::move(colour), std::move(ink)});
        list.push(metaButton("qm-game", "", "game", g.id)
                      .add(el("span", "qm-game-tile", tileInitial(g.title)).id(tileId).attr("aria-hidden", "true"))
                      .add(el("span", "qm-game-name", g.title)));
    }
    games.push(std::move(list));
    out.games = std::move(games);
    return out;
}

}  // namespace zl
