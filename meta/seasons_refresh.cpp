// The seasons document from the game server.
#include "meta/seasons_refresh.h"

#include <utility>

namespace zl {

// Passes a successful response's body to adoptSeasons; the callback holds store by reference, so
// store too must outlive the request.
void fetchSeasons(Http& http, Store& store, const std::string& base, SeasonsFile& inForce,
                  std::function<void()> adopted) {
    HttpRequest request{.url = base + "/seasons.json", .noStore = true};
    http.send(request, [&store, &inForce, adopted = std::move(adopted)](const HttpResponse& response) {
        if (!response.success()) return;
        // adoptSeasons comes first, so an empty adopted still lets the document be replaced.
        if (adoptSeasons(store, inForce, response.body) && adopted) adopted();
    });
}

}  // namespace zl
