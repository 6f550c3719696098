#!/usr/bin/env bash
# Regenerates every picture, sound and track from the tools under tools/.
#   scripts/assets.sh            rewrites them in place (about two minutes)
#   scripts/assets.sh --check    regenerates into a temporary copy of the tree and
#                                fails (status 1) naming every file that differs
#                                from the one in the tree, is not made any more,
#                                or is made but not in the tree
# The tools run under Debian's python3 with Debian's pycairo, numpy and Pillow:
# other versions of those libraries may round differently, and the check
# compares bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=generate
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "assets.sh: unknown argument '$1' (known: --check)" >&2; exit 2 ;;
esac

scripts/deps.sh assets
PYTHON=/usr/bin/python3

# Everything the tools write, none of it edited by hand: these folders, and
# the track descriptions in levels/ (beside the loader's sources).
OUTPUT_DIRS=(Images sounds docs/tracks packaging/icons)

generate() {  # $1: the tree to generate in
  # Track overviews draw the cars, so the asset generator goes first.
  "$PYTHON" "$1/tools/gen_assets.py"
  "$PYTHON" "$1/tools/tracks/build_tracks.py"
}

if [ "$mode" = generate ]; then
  generate "$PWD"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/tree log=$work/log
mkdir "$copy"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # the tree as it is now: edited and new files as they stand, deleted ones gone
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    xargs -0 cp --parents -t "$copy"
else
  tar -c --exclude=.git --exclude='./build' --exclude='./build-*' . | tar -x -C "$copy"
fi
# Start from nothing, so that a file the tools no longer make shows up too.
(cd "$copy" && rm -rf "${OUTPUT_DIRS[@]}" && rm -f levels/*.json)
echo "regenerating into $copy"
generate "$copy" >"$log" 2>&1 || { cat "$log"; echo "assets.sh: the tools failed" >&2; exit 1; }

list() {
  (cd "$1" && { find "${OUTPUT_DIRS[@]}" -type f 2>/dev/null; find levels -maxdepth 1 -name '*.json'; } | LC_ALL=C sort)
}
bad=0
while read -r f; do
  if [ ! -f "$copy/$f" ]; then
    echo "not made by the tools any more: $f"
    bad=1
  elif [ ! -f "$f" ]; then
    echo "made by the tools but not in the tree: $f"
    bad=1
  elif ! cmp -s "$f" "$copy/$f"; then
    echo "differs from what the tools make: $f"
    bad=1
  fi
done < <(LC_ALL=C sort -u <(list .) <(list "$copy"))

if [ "$bad" -ne 0 ]; then
  echo "assets.sh: the files above differ; run scripts/assets.sh and commit the result" >&2
  exit 1
fi
echo "assets.sh: every picture, sound and track is what the tools make"
