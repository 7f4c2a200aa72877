// The daily hello.
#include "platform/hello.h"

#include <nlohmann/json.hpp>

#include "platform/calendar.h"
#include "platform/detect.h"
#include "platform/settings.h"

namespace zl {

void sayHello(HelloPorts ports, std::string_view game) {
    if (metaDebug(ports.page.location().search, ports.store) || ports.page.automated()) return;
    const std::string_view platform = platformKind(ports.page);
    if (platform == platformWeb && ports.page.location().hostname != settings::gameServerHost) return;

    // The UTC day, as the server counts them, not the player's local date.
    const std::string today = utcDayKey(ports.clock.nowMs());
    const std::string key = std::string(helloPrefix) + std::string(game);
    const StoreRead previous = ports.store.get(key);
    if (previous.status == StoreStatus::failed) return;
    if (previous.status == StoreStatus::ok && previous.text == today) return;
    // Stored before sending, so a failed request is not repeated the same day; a day that cannot
    // be stored would make every start send again, so then nothing goes out.
    if (!ports.store.set(key, today)) return;

    nlohmann::ordered_json hello = {{"g", game}, {"p", platform}, {"n", previous.status == StoreStatus::missing ? 1 : 0}};
    HttpRequest request{.method = "POST",
                        .url = serverBase(ports.page) + "/api/hello",
                        .headers = {{"Content-Type", "text/plain"}},
                        .body = hello.dump(),
                        .keepalive = true,
                        .noCors = true};
    ports.http.send(request, [](const HttpResponse&) {});
}

}  // namespace zl
