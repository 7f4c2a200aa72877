// The update endpoint's release manifest and the choice it leads to.
#include "host/release.h"

#include "platform/version.h"
#include "platform/json_read.h"

namespace zl::host {

namespace {

using json = nlohmann::ordered_json;

// A missing field and one that is not a string both read as empty. checkRelease can so test a
// required field with one empty() call, while absent notes or date never spoil a check.
std::string text(const json& record, const char* name) {
    auto it = record.find(name);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

ReleaseCheck checkRelease(std::string_view manifest, std::string_view target,
                          std::string_view runningVersion) {
    json document = readJson(manifest);
    if (!document.is_object()) return {{}, "the release manifest is not a JSON record"};
    Release release;
    release.version = text(document, "version");
    if (release.version.empty()) return {{}, "the release manifest names no version"};
    // The answer with neither update nor error comes before url and signature are read, so a
    // manifest that offers nothing newer is not refused for lacking them.
    if (!newerVersion(release.version, runningVersion)) return {};

    release.notes = text(document, "notes");
    release.pubDate = text(document, "pub_date");
    // Once "platforms" exists, only the target's entry counts; there is no falling back to the top
    // level.
    const json* installer = &document;
    if (auto platforms = document.find("platforms"); platforms != document.end()) {
        auto entry = platforms->is_object() ? platforms->find(std::string(target)) : platforms->end();
        // The order matters: entry is dereferenced only after the end test.
        if (!platforms->is_object() || entry == platforms->end() || !entry->is_object())
            return {{}, "the release manifest offers nothing for " + std::string(target)};
        installer = &*entry;
    }
    release.url = text(*installer, "url");
    release.signature = text(*installer, "signature");
    if (release.url.empty() || release.signature.empty())
        return {{}, "the release manifest lacks the installer's url or signature"};
    // Moved last, because installer may point into document.
    release.manifest = std::move(document);
    return {std::move(release), {}};
}

}  // namespace zl::host
