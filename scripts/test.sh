#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Each test binary runs
# with a fresh temporary HOME under C.UTF-8; the GUI tests in their own X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure "$@"
