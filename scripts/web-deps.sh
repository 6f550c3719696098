#!/usr/bin/env bash
# Installs the browser build's toolchain (Debian's Emscripten) and builds, for
# WebAssembly, the libraries the game links: SDL2, SDL2_image, SDL2_mixer,
# SDL2_ttf (with FreeType) and Box2D, each from Debian's own source package of
# the version the desktop build uses. Everything lands in a local prefix that a
# later run reuses: a library whose stamp is there is not fetched or built again.
#
# Emscripten's "ports" download from the internet, so none is used: the libraries
# are built here with emcmake and Ninja and found through the prefix.
#
#   scripts/web-deps.sh            # install what is missing, build what is missing
#   APEX_WEB_DEPS=DIR scripts/web-deps.sh   # keep sources, builds and prefix in DIR
#
# Prints the prefix on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS=${APEX_WEB_DEPS:-$ROOT/build-web/deps}
PREFIX=$DEPS/prefix
JOBS=${APEX_JOBS:-6}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

# --- Debian packages ---------------------------------------------------------
PACKAGES=(emscripten cmake ninja-build dpkg-dev python3 nlohmann-json3-dev fonts-dejavu-core)
# Any node will do for Emscripten (it finds Debian's node modules through
# NODE_PATH below); Debian's is installed only where there is none at all.
command -v node >/dev/null || PACKAGES+=(nodejs)
missing=()
for p in "${PACKAGES[@]}"; do installed "$p" || missing+=("$p"); done
apt_updated=0
if ((${#missing[@]})); then
  echo "web-deps: installing ${missing[*]}"
  $SUDO apt-get update
  apt_updated=1
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Emscripten runs JavaScript tools that need Debian's node modules (acorn);
# a node that is not Debian's own does not look for them there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's emcc wrappers run the first python3 on PATH (perhaps a pyenv one);
# Debian's own is the one its Emscripten was packaged for.
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}

# --- a deb-src entry for Debian 12 -------------------------------------------
# Written from the machine's own binary entries (same mirrors, suites, keys), so
# the sources come from where the desktop libraries came from.
has_deb_src() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && grep -Eq '^[[:space:]]*deb-src[[:space:]].*bookworm' "$f" && return 0
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    /usr/bin/python3 - "$f" <<'EOF' && return 0
import re, sys
text = open(sys.argv[1]).read()
for stanza in re.split(r"\n[ \t]*\n", text):
    fields = {}
    for line in stanza.splitlines():
        if line.lstrip().startswith("#") or ":" not in line:
            continue
        key, value = line.split(":", 1)
        fields[key.strip().lower()] = value.split()
    if "deb-src" in fields.get("types", []) and fields.get("enabled", ["yes"]) != ["no"] \
            and any(s.startswith("bookworm") for s in fields.get("suites", [])):
        sys.exit(0)
sys.exit(1)
EOF
  done
  return 1
}

write_deb_src() {
  local out=/etc/apt/sources.list.d/apex-web-src.sources
  $SUDO /usr/bin/python3 - "$out" <<'EOF'
import glob, re, sys
stanzas = []
# deb822 files: each enabled bookworm "deb" stanza again as "deb-src".
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n[ \t]*\n", open(path).read()):
        fields, order = {}, []
        for line in stanza.splitlines():
            if line.lstrip().startswith("#") or ":" not in line:
                continue
            key, value = line.split(":", 1)
            fields[key.strip()] = value.strip()
            order.append(key.strip())
        types = fields.get("Types", "").split()
        if "deb" not in types or fields.get("Enabled", "yes") == "no":
            continue
        if not any(s.startswith("bookworm") for s in fields.get("Suites", "").split()):
            continue
        fields["Types"] = "deb-src"
        stanzas.append("\n".join(f"{k}: {fields[k]}" for k in order))
# one-line files: "deb [options] URI SUITE COMPONENTS..." lines.
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        m = re.match(r"\s*deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.+)$", line)
        if not m or not m.group(3).startswith("bookworm"):
            continue
        opts = m.group(1) or ""
        signed = re.search(r"signed-by=(\S+?)[\s\]]", opts)
        stanza = [
            "Types: deb-src",
            f"URIs: {m.group(2)}",
            f"Suites: {m.group(3)}",
            f"Components: {m.group(4).split('#')[0].strip()}",
        ]
        if signed:
            stanza.append(f"Signed-By: {signed.group(1)}")
        stanzas.append("\n".join(stanza))
if not stanzas:
    sys.exit("web-deps: no Debian 12 (bookworm) entry in /etc/apt to take a deb-src entry from")
with open(sys.argv[1], "w") as f:
    f.write("# Debian 12 sources for the browser build (scripts/web-deps.sh)\n")
    f.write("\n\n".join(stanzas) + "\n")
EOF
  echo "web-deps: wrote $out"
}

need_sources() {
  ((sources_ready)) && return
  if ! has_deb_src; then
    if [ -n "$SUDO" ]; then
      echo "web-deps: writing a deb-src entry needs root" >&2
      $SUDO true
    fi
    write_deb_src
    $SUDO apt-get update
  elif ((apt_updated == 0)) && ! apt-cache showsrc box2d 2>/dev/null | grep -q '^Package:'; then
    $SUDO apt-get update
  fi
  apt_updated=1
  sources_ready=1
}
sources_ready=0

# --- the libraries -----------------------------------------------------------
# The version of a source package: the one the desktop build has installed,
# else the source of the binary package apt would install.
source_version() {
  local src=$1 bin=$2 v
  v=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$bin" 2>/dev/null || true)
  if [ "${v%% *}" = "$src" ] && [ -n "${v#* }" ]; then echo "${v#* }"; return; fi
  apt-cache show --no-all-versions "$bin" 2>/dev/null | awk '
    /^Source:/ { if ($3 != "") { sv = $3; gsub(/[()]/, "", sv) } }
    /^Version:/ { v = $2 }
    END { print (sv != "" ? sv : v) }'
}

# Fetches SRC=VERSION into $DEPS/src/SRC-VERSION/ and unpacks it there, with
# Debian's patches applied, as tree/ (left in $SOURCE_TREE).
fetch_source() {
  local src=$1 version=$2 dir=$DEPS/src/$1-$2
  if [ ! -f "$dir/tree/.unpacked" ]; then
    need_sources >&2
    rm -rf "$dir"
    mkdir -p "$dir"
    # apt warns that root downloads unsandboxed: only show it when it fails.
    if ! (cd "$dir" && apt-get source -q --download-only "$src=$version") >"$dir/fetch.log" 2>&1 ||
       ! dpkg-source --no-check -x "$dir/${src}_${version#*:}.dsc" "$dir/tree" >>"$dir/fetch.log" 2>&1; then
      cat "$dir/fetch.log" >&2
      echo "web-deps: could not fetch the source of $src $version" >&2
      exit 1
    fi
    touch "$dir/tree/.unpacked"
  fi
  SOURCE_TREE=$dir/tree
}

COMMON=(
  -G Ninja
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$PREFIX"
  -DCMAKE_FIND_ROOT_PATH="$PREFIX"
  -DCMAKE_PREFIX_PATH="$PREFIX"
  -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
)

# build NAME SOURCE-PACKAGE DESKTOP-PACKAGE [cmake options...]
build() {
  local name=$1 src=$2 bin=$3; shift 3
  local version stamp dir start
  version=$(source_version "$src" "$bin")
  [ -n "$version" ] || { echo "web-deps: no source version for $src" >&2; exit 1; }
  # Changed options build the library again, as a changed version does.
  stamp=$PREFIX/stamps/$src-$version-$(printf '%s\n' "$@" | md5sum | cut -c1-8)
  if [ -f "$stamp" ]; then
    echo "web-deps: $name $version already built"
    return
  fi
  start=$SECONDS
  fetch_source "$src" "$version"
  dir=$SOURCE_TREE
  echo "web-deps: building $name $version"
  rm -rf "$DEPS/build/$name"
  if ! {
    emcmake cmake -S "$dir" -B "$DEPS/build/$name" "${COMMON[@]}" "$@" &&
      cmake --build "$DEPS/build/$name" --parallel "$JOBS" &&
      cmake --install "$DEPS/build/$name"
  } >"$DEPS/build/$name.log" 2>&1; then
    tail -n 40 "$DEPS/build/$name.log" >&2
    echo "web-deps: $name failed, full log in $DEPS/build/$name.log" >&2
    exit 1
  fi
  mkdir -p "$PREFIX/stamps"
  rm -f "$PREFIX/stamps/$src-"*
  touch "$stamp"
  echo "web-deps: $name built in $((SECONDS - start)) s"
}

mkdir -p "$DEPS/build" "$PREFIX"
total=$SECONDS

build box2d box2d libbox2d-dev \
  -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# No threads: the browser build runs on the page's main thread (threads would
# need SharedArrayBuffer and cross-origin isolation headers on every host).
build SDL2 libsdl2 libsdl2-dev \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF

# FreeType for SDL2_ttf, which only draws the alert dialogs' text: plain
# TrueType fonts, so none of FreeType's optional companions.
build freetype freetype libfreetype-dev \
  -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
  -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE

build SDL2_ttf libsdl2-ttf libsdl2-ttf-dev \
  -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF

# The game's pictures are PNG and one JPEG: SDL2_image's own decoder (stb_image)
# reads both, so no libpng or libjpeg; the other formats stay out of the download.
image_formats=()
for f in AVIF BMP GIF JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do image_formats+=("-DSDL2IMAGE_$f=OFF"); done
build SDL2_image libsdl2-image libsdl2-image-dev \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON "${image_formats[@]}"

# The sounds are MP3 (decoded by SDL2_mixer's own dr_mp3); Ogg Vorbis stays
# available through its own stb_vorbis since the game asks for it at start.
build SDL2_mixer libsdl2-mixer libsdl2-mixer-dev \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON

# nlohmann/json is header-only: Debian's header, seen through the prefix (the
# wasm build must not search /usr/include, whose C headers are the host's).
mkdir -p "$PREFIX/include"
ln -sfn /usr/include/nlohmann "$PREFIX/include/nlohmann"

echo "web-deps: libraries ready in $((SECONDS - total)) s"
echo "$PREFIX"
