#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs the whole test suite;
# then builds again with AddressSanitizer and UndefinedBehaviorSanitizer and runs it again.
# SKIP_SANITIZERS=1 skips the second pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen

BUILD_DIR="$root/build" "$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure -j2 --timeout 900)

if [ "${SKIP_SANITIZERS:-0}" != "1" ]; then
  BUILD_DIR="$root/build-sanitize" "$root/scripts/build.sh" -DKVELMORA_SANITIZE=ON
  # Qt and the ODBC driver manager keep some allocations for the life of the process.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$root/build-sanitize" && ctest --output-on-failure -j2 --timeout 1800)
fi
