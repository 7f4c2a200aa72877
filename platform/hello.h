// The daily hello: one small anonymous request per device, game and UTC day that tells the game
// server which game runs on which platform. Silent in debug mode, under automation, and on web
// pages not served by the game server (mirrors, local test pages).
#pragma once

#include <string_view>

#include "platform/clock.h"
#include "platform/http.h"
#include "platform/page.h"
#include "platform/store.h"

namespace zl {

inline constexpr std::string_view helloPrefix = "quolma.hello.";  // + game id: the UTC day of the last hello

struct HelloPorts {
    Page& page;
    Store& store;
    Http& http;
    Clock& clock;
};

// Sends the hello when due; the answer and any failure are ignored.
void sayHello(HelloPorts ports, std::string_view game);

}  // namespace zl
