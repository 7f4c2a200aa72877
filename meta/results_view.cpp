// The results additions and the rules behind them: the share message and the row of other games.
#include "meta/results_view.h"

#include <algorithm>

#include "meta/views.h"

namespace zl {

using ui::el;
using ui::Node;

namespace {

std::string trim(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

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

}  // namespace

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

std::vector<FamilyGame> otherGamesRow(const std::vector<FamilyGame>& family, std::string_view self,
                                      std::string_view dayKey) {
    std::vector<FamilyGame> others;
    for (auto& g : family)
        if (g.id != self) others.push_back(g);
    std::vector<FamilyGame> row;
    if (others.empty()) return row;
    long long date = 0;
    for (char c : dayKey)
        if (c >= '0' && c <= '9') date = date * 10 + (c - '0');
    std::size_t n = others.size();
    std::size_t start = static_cast<std::size_t>(date % static_cast<long long>(n));
    for (std::size_t k = 0; k < std::min<std::size_t>(4, n); ++k) {
        const FamilyGame& g = others[(start + 3 * k) % n];
        if (std::find(row.begin(), row.end(), g) == row.end()) row.push_back(g);
    }
    return row;
}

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
        std::string tileId = "qm-game-" + std::to_string(++tileSerial);
        out.tileColours.emplace_back(tileId, g.colour.empty() ? "#2ea9d5" : g.colour);
        list.push(metaButton("qm-game", "", "game", g.id)
                      .attr("aria-label", g.title)
                      .add(el("span", "qm-game-tile").id(tileId).attr("aria-hidden", "true"))
                      .add(el("span", "qm-game-text").add(el("b", "", g.id)).add(el("small", "", g.title))));
    }
    games.push(std::move(list));
    out.games = std::move(games);
    return out;
}

}  // namespace zl
