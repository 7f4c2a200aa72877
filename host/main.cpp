// zephlark: the desktop program. Opens the game in its own window.
#include "host/app.h"

int main(int argc, char** argv) { return zl::host::runHost(argc, argv, {}); }
