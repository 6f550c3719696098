#!/usr/bin/env bash
# Builds the Debian package: a Release build of the program alone in
# build-package/, then cpack. Prints the path of the .deb on its last line.
#   scripts/package.sh            then:  sudo apt install ./build-package/apexloop_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
# The packaged program finds its data only where it is installed (or in
# --data-root), never in this source tree. Installing builds nothing more:
# the program is built first, on its own.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DAPEX_BUILD_TESTS=OFF -DAPEX_BUILD_BENCH=OFF -DAPEX_SOURCE_DATA=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-package --target apexloop -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))"
rm -f build-package/apexloop_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls "$PWD"/build-package/apexloop_*.deb
