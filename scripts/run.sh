#!/usr/bin/env bash
# Installs what is missing, builds, packs the example book into a phone
# package (examples/book/out/DemoBook), then starts the desktop tool when a display is
# available, or shows the command-line check when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
echo "\$ build/bin/xml2quillet-cli pack examples/book/book.xml"
./build/bin/xml2quillet-cli pack examples/book/book.xml
bash scripts/run-gui.sh
