#!/bin/sh
# Installs the build into a scratch prefix and packs the example book with
# the installed command-line tool: it must find the installed template.
set -eu
build=$1
example=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
test -f "$scratch/prefix/share/xml2quillet/quillet.jar"
test ! -e "$scratch/prefix/bin/quillet.jar"
cp -r "$(dirname "$example")" "$scratch/book"
"$scratch/prefix/bin/xml2quillet-cli" pack "$scratch/book/$(basename "$example")" >"$scratch/out.txt"
grep -q "^Information: Project completed!$" "$scratch/out.txt"
ls "$scratch/book/out/"*/*.jar >/dev/null
