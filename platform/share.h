// The Share port: the system's share sheet, where the page has one (phones, some browsers).
// The outcome arrives later, on the game's one thread: shared, cancelled by the player, or
// failed (no share sheet, refused, or anything else that went wrong).
#pragma once

#include <functional>
#include <string>

namespace zl {

struct ShareData {
    std::string title;
    std::string text;
    std::string url;
    bool operator==(const ShareData&) const = default;
};

enum class ShareOutcome { shared, cancelled, failed };

class Share {
public:
    using Done = std::function<void(ShareOutcome)>;

    virtual ~Share() = default;
    virtual bool available() = 0;  // whether the page offers a share sheet at all
    virtual void share(const ShareData& data, Done done) = 0;
};

}  // namespace zl
