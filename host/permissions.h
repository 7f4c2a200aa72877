// What the page may ask of the host: the window "main"'s allow-list of commands, and the
// address schemes the URL opener accepts. Every page-to-host call is checked here, in the host,
// because the page can reach the raw message channel itself.
#pragma once

#include <string_view>

namespace zl::host {

// Whether the window "main" may call the command. Anything not listed is refused.
bool isAllowed(std::string_view command);

// Whether the URL opener may hand the address to the system: mailto:, tel:, http:, https:.
bool isOpenableAddress(std::string_view address);

}  // namespace zl::host
