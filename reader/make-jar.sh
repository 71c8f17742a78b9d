#!/bin/sh
# Packs the reader into its template archive, byte for byte the same on
# every build: the manifest first (CR LF lines), then the icon and the
# classes in name order, fixed time stamps, no extra fields, no directory
# entries. zip writes sizes into the local headers when its output is a
# file, so phones that read the archive front to back find them.
#
# Usage: make-jar.sh OUT.jar MANIFEST.txt ICON.png CLASSES_DIR
set -eu
out=$1
manifest=$2
icon=$3
classes=$4
case $out in /*) ;; *) out=$PWD/$out ;; esac
mkdir -p "$(dirname "$out")"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
files=$stage/files
mkdir -p "$files/META-INF"
sed 's/\r*$/\r/' "$manifest" >"$files/META-INF/MANIFEST.MF"
cp "$icon" "$files/icon.png"
cp -R "$classes/." "$files/"

export TZ=UTC LC_ALL=C
find "$files" -exec touch -h -d '2008-01-01 00:00:00' {} +
rm -f "$out.tmp"
cd "$files"
{
    echo META-INF/MANIFEST.MF
    echo icon.png
    find . -name '*.class' | sed 's|^\./||' | sort
} >"$stage/entries"
zip -q -X -D -9 "$out.tmp" -@ <"$stage/entries"
mv -f "$out.tmp" "$out"
