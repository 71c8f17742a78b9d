#!/bin/sh
# Builds a manual page from its scdoc source: the page itself (for the tests
# and `man -l`) and its gzip form, as Debian installs manual pages.
set -eu
scdoc=$1
source=$2
page=$3
"$scdoc" <"$source" >"$page.tmp"
mv "$page.tmp" "$page"
# -n: no name or time stamp, so that equal pages give equal packages.
gzip -9 -n -c "$page" >"$page.gz"
