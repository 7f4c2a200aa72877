// Platform detection, server addresses, native modules and the layer's debug switch.
#include "platform/detect.h"

#include <algorithm>

#include "platform/settings.h"

namespace zl {

std::string_view platformKind(Page& page) {
    const PageLocation at = page.location();
    if (page.hostBridge() || at.hostname == settings::localAssetHost) return platformWindows;
    const NativeBridgeInfo bridge = page.nativeBridge();
    // The shell serves its files from https://localhost; a port in the address is a developer's
    // own server instead.
    if ((bridge.present && bridge.isNative) || (at.hostname == "localhost" && at.protocol == "https:" && at.port.empty()))
        return platformAndroid;
    return platformWeb;
}

std::string serverBase(Page& page) {
    return platformKind(page) == platformWeb ? std::string() : std::string(settings::gameServerOrigin);
}

std::optional<NativeModule> nativeModule(Page& page, std::string_view name) {
    const NativeBridgeInfo bridge = page.nativeBridge();
    if (!bridge.present || !bridge.canCall) return std::nullopt;
    if (bridge.modules && std::find(bridge.modules->begin(), bridge.modules->end(), name) == bridge.modules->end())
        return std::nullopt;
    return NativeModule(page, std::string(name));
}

bool metaDebug(std::string_view query, Store& store) {
    if (query.find("debug") != std::string_view::npos) return true;
    const auto keys = store.keys();
    return keys && std::any_of(keys->begin(), keys->end(), [](const std::string& key) { return key.ends_with(".debug"); });
}

}  // namespace zl
