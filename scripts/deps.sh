#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game need,
# only those that are missing. Works as root or through sudo.
#   scripts/deps.sh               build, run and test
#   scripts/deps.sh assets        also what the asset tools need (scripts/assets.sh)
#   scripts/deps.sh package       also what making and checking the Debian package needs
#   scripts/deps.sh window        also what playing the window on a virtual display needs (scripts/check-window.sh)
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config ca-certificates
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libbox2d-dev nlohmann-json3-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  fonts-dejavu-core
  hyperfine time
  clang libclang-rt-14-dev
)
for group in "$@"; do
  case "$group" in
    # pycairo draws, numpy computes, Pillow writes the JPEG, lame makes the MP3s.
    assets) PACKAGES+=(python3 python3-cairo python3-numpy python3-pil lame fonts-dejavu-core) ;;
    # dpkg-shlibdeps finds the package of every linked library; the two
    # validators check the desktop entry and the AppStream metadata.
    package) PACKAGES+=(dpkg-dev desktop-file-utils appstream) ;;
    # A virtual display, key presses sent to it, and Pillow to grab and read its screenshots.
    window) PACKAGES+=(xvfb xdotool python3 python3-pil) ;;
    *) echo "deps.sh: unknown group '$group' (known: assets, package, window)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
