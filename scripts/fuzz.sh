#!/usr/bin/env bash
# Builds the loader's fuzz target with clang in build-fuzz/ and runs it on a
# copy of its corpus, so the corpus in the tree stays as it is.  Fails when
# the fuzzer finds a crash, a leak or an input that takes too long; the
# input is left in build-fuzz/.  Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-60}

XQ_FUZZ=1 BUILD_DIR=build-fuzz BUILD_TARGET=load_project_fuzzer \
  CMAKE_ARGS="-DCMAKE_CXX_COMPILER=clang++ -DXQ_FUZZ=ON -DXQ_BUILD_GUI=OFF -DXQ_BUILD_READER=OFF" \
  bash scripts/setup.sh

corpus=build-fuzz/corpus
rm -rf "$corpus"
cp -r tests/fuzz/corpus "$corpus"
build-fuzz/bin/load_project_fuzzer -max_total_time="$SECONDS_TO_RUN" -timeout=10 \
  -dict=tests/fuzz/xml.dict -artifact_prefix=build-fuzz/ "$corpus"
