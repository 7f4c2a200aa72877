// The seasons document from the game server: fetched once at the layer's start (outside debug
// mode) and adopted only when it is valid and strictly newer than the one in force. A failure
// of any kind changes nothing and shows nothing.
#pragma once

#include <functional>
#include <string>

#include "meta/seasons.h"
#include "platform/http.h"
#include "platform/store.h"

namespace zl {

// Requests base + "/seasons.json" past every cache. inForce is the layer's document and must
// outlive the request; adopted runs after a newer document replaced it (the layer refreshes its
// season and chooses its effect again).
void fetchSeasons(Http& http, Store& store, const std::string& base, SeasonsFile& inForce,
                  std::function<void()> adopted);

}  // namespace zl
