#!/usr/bin/env bash
# Runs clang-tidy (the committed .clang-tidy) over the project's own code with
# the compile commands of build/; any finding fails. Installs clang-tidy when
# it is missing, and builds first when build/ has no compile commands.
# JOBS=N sets how many files are checked at once (default 6).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v run-clang-tidy >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends clang-tidy
fi
[ -f build/compile_commands.json ] || scripts/build.sh
exec run-clang-tidy -p build -quiet -j "${JOBS:-6}" \
  "$PWD/(platform|shell|race|levels|screens|online|app|tests|bench|tools)/"
