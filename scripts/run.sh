#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tool on the example book.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
./build/bin/xml2quillet-cli check --list examples/book/book.xml
