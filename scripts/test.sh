#!/usr/bin/env bash
# Installs what is missing, builds, runs every test; then runs the core
# tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen

# Warnings fail the build here, so none creeps in unseen.
CMAKE_ARGS="-DXQ_WERROR=ON ${CMAKE_ARGS:-}" bash scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"

if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  BUILD_DIR=build-asan \
  CMAKE_ARGS="-DXQ_WERROR=ON -DXQ_SANITIZE=ON -DXQ_BUILD_GUI=OFF -DXQ_BUILD_READER=OFF -DCMAKE_BUILD_TYPE=Debug" \
    bash scripts/setup.sh
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -L core
fi
