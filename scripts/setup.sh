#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12), then configures
# and builds into build/.  Quiet and quick when everything is there.
#   BUILD_DIR, CMAKE_ARGS   where and how to configure
#   BUILD_TARGET            build only this target
#   XQ_FUZZ=1               also what the fuzz target needs (clang, libFuzzer)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  cmake g++ make pkg-config
  libxml2-dev libxml2-utils libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-svg-dev fonts-dejavu-core fonts-liberation2
  openjdk-17-jdk-headless ecj
  zip unzip time python3 patch
  scdoc librsvg2-bin desktop-file-utils appstream dpkg-dev file
  libhunspell-dev hunspell-ru hunspell-en-us hunspell
  epubcheck chromium
  libpango1.0-dev libcairo2-dev libqpdf-dev qpdf poppler-utils python3-pypdf
  gettext libgettextpo-dev
)
# npm installs Ace, the accessibility checker the EPUB tests run; a node
# that came with its own npm is kept.
command -v npm >/dev/null || PACKAGES+=(nodejs npm)
if [ "${XQ_FUZZ:-0}" = 1 ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=300 install -y -qq "${missing[@]}" >/dev/null
fi

# Ace from its lock file, run in Debian's chromium: neither Electron nor a
# browser of its own is downloaded.
ACE_DIR=tests/publish/ace
if [ ! -x "$ACE_DIR/node_modules/.bin/ace-puppeteer" ] ||
   [ "$ACE_DIR/package-lock.json" -nt "$ACE_DIR/node_modules/.package-lock.json" ]; then
  echo "Installing Ace into $ACE_DIR"
  (cd "$ACE_DIR" && PUPPETEER_SKIP_DOWNLOAD=1 ELECTRON_SKIP_BINARY_DOWNLOAD=1 \
     npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
# Ace's reading of the package file looks each spine item up in the whole
# manifest: hours for a book of 10,000 chapters.  The patch looks ids up
# in a map; what Ace checks is unchanged.
if ! grep -q manifestItemWithId "$ACE_DIR/node_modules/@daisy/epub-utils/lib/epub-parse.js"; then
  patch -s -p1 -d "$ACE_DIR" < "$ACE_DIR/manifest-lookup.patch"
fi

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" ${CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
