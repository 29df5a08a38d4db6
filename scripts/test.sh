#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Each test binary runs
# with a fresh temporary HOME under C.UTF-8; the GUI tests in their own X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build"
# The core suite and the GUI shards run side by side, at most four at a time.
jobs=$(( $(nproc) / 2 )); [ "$jobs" -lt 1 ] && jobs=1; [ "$jobs" -gt 4 ] && jobs=4
ctest --output-on-failure -j"$jobs" "$@"
