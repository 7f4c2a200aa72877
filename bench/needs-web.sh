# Sourced by the browser figures (frame-cost, first-load, lighthouse-scores) with their options:
# builds the web game and the server when they are missing. Sets root and server (--root and
# --server override them) and exports the server for tests/e2e/local.mjs.
export NODE_PATH=/usr/share/nodejs
root=build/web
server=build/native/server/zephlark-server
args=("$@")
for ((k = 0; k < ${#args[@]}; k++)); do
  case "${args[k]}" in
    --root) root="${args[k + 1]:?--root needs a folder}" ;;
    --server) server="${args[k + 1]:?--server needs a program}" ;;
  esac
done
if [[ ! -x "$server" ]]; then
  cmake --preset native >/dev/null && cmake --build --preset native --target zephlark-server
fi
if [[ ! -f "$root/index.html" ]]; then
  cmake --preset web >/dev/null && cmake --build --preset web
fi
export ZL_SERVER="$server"
