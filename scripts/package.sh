#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package
# build/xml2quillet_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
ls -t "$BUILD_DIR"/xml2quillet_*.deb | head -n 1
