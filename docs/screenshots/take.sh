#!/usr/bin/env bash
# Retakes the menu pictures headless, from a record with some progress:
# 12500 coins, races 1 to 7 open, best times on tracks 1 and 2, car 2 driven.
set -euo pipefail
cd "$(dirname "$0")/../.."
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cp docs/screenshots/record.json "$data/playerData.txt"
build/apexloop --headless --data-dir "$data" --script docs/screenshots/menus.script >/dev/null
