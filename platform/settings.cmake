# Settings without fixed values: the addresses and the key that a release, a test build or a
# fork may set differently. Override any of them at configure time, e.g.
#   cmake --preset native -DZL_GAME_SERVER_ORIGIN=http://127.0.0.1:8080
# They reach the code as constants in the generated header "platform/settings.h".

set(ZL_GAME_SERVER_ORIGIN "https://games.quolma.com" CACHE STRING
    "Origin of the family's game server: seasons, sync, hello, and the desktop update endpoint")
set(ZL_MAKER_SITE "https://quolma.com" CACHE STRING
    "Origin of the maker's web site, opened from the menus")
set(ZL_SHARE_ADDRESS "https://wa.me/" CACHE STRING
    "A messaging service's share address; the share button opens it with ?text= and the message")
# One entry per game of the family: id, title and tile colour (#rrggbb, or nothing for the brand
# blue) separated by "|", entries by ";", e.g. "zephlark|zephlark: Cloud Rally|#5cbde0;other|Other|".
# This game's own entry is left out where the row shows. Empty (the default): the results show no
# row of other games.
set(ZL_FAMILY_GAMES "" CACHE STRING "The family's games for the row of other games: id|title|colour;...")
set(ZL_MAKER_NAME "quolma" CACHE STRING
    "The maker's name in the menus' credit line")
set(ZL_LOCAL_ASSET_SCHEME "zephlark" CACHE STRING
    "URI scheme under which the desktop host serves the game's files")
set(ZL_LOCAL_ASSET_HOST "zephlark.localhost" CACHE STRING
    "Host name under which the desktop host serves the game's files")
set(ZL_LIVE_UPDATE_MODULE "LiveUpdate" CACHE STRING
    "Name of the Android shell's live-update module")
# Base64 of a two-line minisign public-key file. The default is a placeholder whose secret key
# was never kept: a release build sets the maker's own release key here.
set(ZL_UPDATER_PUBKEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgOUJBMjc2RTkyMDAxOUI3OApSV1I0bXdFZzZYYWltMlplWlViemFxT1p2N2tnN0NFMHlDMnB2R0dPdHI1Z1luUUh5ZklzdENwbQo="
    CACHE STRING "Public key that verifies every installer the desktop updater downloads")

# Switches of the update check, unset in a release (see settings.h.in).
set(ZL_NO_UPDATES OFF CACHE BOOL "Build without the update check")
set(ZL_UPDATE_BASE "" CACHE STRING "Base address for the update check instead of the game server")
set(ZL_UPDATE_DELAY "" CACHE STRING "Milliseconds before the update check (empty: 2500)")
if(ZL_NO_UPDATES)
  set(ZL_NO_UPDATES_VALUE true)
else()
  set(ZL_NO_UPDATES_VALUE false)
endif()

string(REGEX REPLACE "^[a-z]+://([^/:]+).*$" "\\1" ZL_GAME_SERVER_HOST "${ZL_GAME_SERVER_ORIGIN}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/settings.h.in
               ${CMAKE_BINARY_DIR}/generated/platform/settings.h @ONLY)
target_include_directories(zl_options INTERFACE ${CMAKE_BINARY_DIR}/generated)
