// zephlark: the desktop program. Opens the game in its own window.
#include <cstdio>
#include <string_view>

#include "host/app.h"
#include "host/identity.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("%s %s (%s)\n", zl::host::productName.data(), zl::host::appVersion.data(),
                    zl::host::appDescription.data());
        return 0;
    }
    return zl::host::runHost(argc, argv, {});
}
