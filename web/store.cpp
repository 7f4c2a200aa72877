// WebStore: the Store port over localStorage, through the small functions of web/store.js.
// Texts cross as UTF-8 with explicit lengths; texts coming back are malloc'ed by the glue.
#include "web/store.h"

#include <nlohmann/json.hpp>

#include "platform/json_read.h"
#include "web/text.h"

extern "C" {
// 1: found (*text, *length set; free *text), 0: missing, -1: failed.
int zl_store_get(const char* key, int keyLength, char** text, int* length);
int zl_store_set(const char* key, int keyLength, const char* text, int textLength);  // 1 or 0
int zl_store_remove(const char* key, int keyLength);                                // 1 or 0
// 1: the keys as a JSON array of texts (*text, *length set; free *text), 0: failed.
int zl_store_keys(char** text, int* length);
}

namespace zl {

StoreRead WebStore::get(std::string_view key) {
    char* text = nullptr;
    int length = 0;
    int found = zl_store_get(key.data(), byteLength(key), &text, &length);
    if (found < 0) return {StoreStatus::failed, {}};
    if (found == 0) return {StoreStatus::missing, {}};
    return {StoreStatus::ok, adoptText(text, length)};
}

bool WebStore::set(std::string_view key, std::string_view text) {
    return zl_store_set(key.data(), byteLength(key), text.data(), byteLength(text)) == 1;
}

bool WebStore::remove(std::string_view key) { return zl_store_remove(key.data(), byteLength(key)) == 1; }

std::optional<std::vector<std::string>> WebStore::keys() {
    char* text = nullptr;
    int length = 0;
    if (zl_store_keys(&text, &length) != 1) return std::nullopt;
    auto list = readJson(adoptText(text, length));
    if (!list.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& key : list)
        if (key.is_string()) out.push_back(key.get<std::string>());
    return out;
}

}  // namespace zl
