#!/usr/bin/env bash
# Installs what is missing, builds (a warning in the project's own code fails
# the build) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
CMAKE_ARGS="-DAPEX_WERROR=ON" scripts/build.sh
cd build
exec ctest --output-on-failure --parallel "$(nproc)" --timeout 600
