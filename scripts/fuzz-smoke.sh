#!/usr/bin/env bash
# CI's fuzz smoke test: every fuzz target for 30 seconds (scripts/fuzz.sh --smoke),
# after installing what is missing. Non-zero when a target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
exec scripts/fuzz.sh --smoke "$@"
