#!/usr/bin/env bash
# Builds Nestora and runs every test tier (unit, ui, x11, fuzz, bench) in the normal build, the
# tiers that are not timing-bound again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# the fuzz targets in a clang build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/deps.sh

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leak checks in Qt's and fontconfig's own caches are not ours.
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"

cmake --preset asan
cmake --build --preset asan
ctest --preset asan --label-exclude 'bench|fuzz' -j2

cmake --preset fuzz
cmake --build --preset fuzz
ctest --test-dir build/fuzz -L fuzz --output-on-failure

cmake --preset default
cmake --build --preset default
ctest --preset default -j2
