// The self-updater's GETs over libsoup (the contract is HttpGet's, host/updater.h), answered on
// the thread's default main context. Apart from the window so that it can be tested without one.
#pragma once

#include <libsoup/soup.h>

#include <chrono>
#include <functional>
#include <string>

#include "host/updater.h"

namespace zl::host {

// One GET through `session`. It ends with an error once no byte has come for `stallTime`
// (counted from the request until the headers, then from each piece of the body).
CancelGet soupGet(SoupSession* session, const std::string& url, size_t maxBytes, std::chrono::milliseconds stallTime,
                  std::function<void(HttpAnswer)> done);

}  // namespace zl::host
