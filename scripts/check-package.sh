#!/usr/bin/env bash
# CI: builds the Debian package, unpacks it into a temporary root (nothing is
# installed on the machine) and checks it: its dependencies, its file list,
# the desktop entry and the AppStream metadata, and an autopilot race run by
# the unpacked program from the unpacked data.
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(scripts/package.sh | tail -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

echo "checking $deb"
dpkg-deb -x "$deb" "$root"

[ "$(dpkg-deb -f "$deb" Package)" = apexloop ] || fail "the package is not called apexloop"
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/ //g')
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libbox2d2 libcurl4 \
           fonts-dejavu-core; do
  grep -qx "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done

id=io.github.apexloop.apexloop
want=(
  usr/bin/apexloop
  usr/share/apexloop/Images/title.jpg
  usr/share/apexloop/Images/car10.png
  usr/share/apexloop/Images/chars/a.png
  usr/share/apexloop/sounds/engine.mp3
  usr/share/apexloop/sounds/click.mp3
  usr/share/apexloop/sounds/music.mp3
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
)
for n in 16 22 24 32 48 64 128 256 512; do want+=("usr/share/icons/hicolor/${n}x${n}/apps/apexloop.png"); done
for t in levels/*.json levels/ghosts/*.json; do want+=("usr/share/apexloop/$t"); done
want+=(usr/share/apexloop/docs/player/index.html)
for f in "${want[@]}"; do [ -f "$root/$f" ] || fail "missing /$f"; done
[ -x "$root/usr/bin/apexloop" ] || fail "/usr/bin/apexloop is not executable"
# Data only: the loader's sources in levels/ stay out.
stray=$(cd "$root" && find usr/share/apexloop -type f ! -name '*.png' ! -name '*.jpg' ! -name '*.mp3' ! -name '*.json' ! -path '*/docs/player/index.html')
[ -z "$stray" ] || fail "files that are not game data: $stray"
images=$(find Images -type f | wc -l)
[ "$(find "$root/usr/share/apexloop/Images" -type f | wc -l)" -eq "$images" ] || fail "not all $images pictures are in the package"

# The desktop entry and the metadata as installed...
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
# ...and that the metadata, the desktop entry and the icon name one another.
appstreamcli validate-tree --no-net "$root"

# The packaged program finds its data beside itself (../share/apexloop) and
# where --data-root says; told a folder without data, it names the folder.
race() {
  local data
  data=$(mktemp -d -p "$root")
  env -u APEX_ASSETS SDL_AUDIODRIVER=dummy "$root/usr/bin/apexloop" --headless --autopilot --data-dir "$data" "$@" \
    --set probeHost=127.0.0.1 --set probePort=9 --set backendBaseUrl=http://127.0.0.1:9/ 2>&1
}
out=$(race --data-root "$root/usr/share/apexloop") || fail "the race with --data-root failed: $out"
grep "^race result:" <<<"$out" || fail "no race result with --data-root: $out"
out=$(race) || fail "the race from the unpacked root failed: $out"
grep -q "^race result:" <<<"$out" || fail "no race result from the unpacked root: $out"
status=0
out=$(race --data-root "$root/usr/share") || status=$?
[ "$status" -ne 0 ] && grep -q "$root/usr/share" <<<"$out" || fail "a folder without data was not named: $out"

echo "check-package: $(basename "$deb") is complete and runs"
