#!/usr/bin/env bash
# The crash harness at length: the real game (myriad sim) killed with SIGKILL at 1,000 random
# moments on one data folder, the save checked by `myriad check` after each kill, then the same
# with the periodic save every 2 s instead of every 10 s. Prints each run's `key: value` summary.
#   bench/crash_kills.sh [BUILD_DIR] [KILLS]
set -euo pipefail
build=${1:-build}
kills=${2:-1000}
for delay in 10 2; do
  echo "== save delay ${delay} s, ${kills} kills"
  "$build/tools/crash_harness" --myriad "$build/app/myriad" --kills "$kills" --longest 1.0 --save-delay "$delay" 2>/dev/null
done
