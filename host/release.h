// The update endpoint's release manifest and the choice it leads to.
// A manifest: {version, notes?, pub_date?, url, signature} with the installer's address and
// its detached signature at the top level, or per target under "platforms".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zl::host {

struct Release {
    std::string version;
    std::string notes;
    std::string pubDate;
    std::string url;        // the installer's download address
    std::string signature;  // base64 of its .minisig file
    nlohmann::ordered_json manifest;  // the whole manifest, for the page
};

struct ReleaseCheck {
    std::optional<Release> update;  // set when a newer version is offered
    std::string error;              // set when the manifest is unusable
};

// Reads the manifest for the target (e.g. "linux-x86_64") and compares its version with the
// running one. A manifest without a newer version gives neither update nor error.
ReleaseCheck checkRelease(std::string_view manifest, std::string_view target,
                          std::string_view runningVersion);

}  // namespace zl::host
