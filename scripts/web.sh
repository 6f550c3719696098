#!/usr/bin/env bash
# Builds the browser version into build-web/ (WebAssembly, Debian's Emscripten):
# first the libraries (scripts/web-deps.sh, once), then the game's page
# (index.html, apexloop.js, .wasm, .data) and the toolchain check page.
#
#   scripts/web.sh                     # build
#   scripts/web.sh --serve [--port N]  # build, then serve build-web/ on 127.0.0.1:N (8080)
#
# Other arguments go to cmake (e.g. -DCMAKE_BUILD_TYPE=Debug).
set -euo pipefail
cd "$(dirname "$0")/.."

serve=0
port=8080
cmake_args=()
while (($#)); do
  case "$1" in
    --serve) serve=1 ;;
    --port) port=${2:?--port needs a number}; shift ;;
    *) cmake_args+=("$1") ;;
  esac
  shift
done

scripts/web-deps.sh
# Emscripten's JavaScript tools need Debian's node modules, whatever node runs them.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release "${cmake_args[@]}" >/dev/null
cmake --build build-web --parallel "${APEX_JOBS:-6}"

if ((serve)); then
  echo "the game: http://127.0.0.1:$port/   (the toolchain check page: http://127.0.0.1:$port/webtest/)"
  exec node tools/web/serve.mjs build-web --port "$port"
fi
