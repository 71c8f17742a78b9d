#!/bin/sh
# End to end: xml2quillet-cli packs a book written in English and titled in
# Russian over quillet.jar; the headless phone reads it in English under
# its title (readertest.WordsBookWalk).
#
# Usage: words-book.sh CLI QUILLET.jar WORDS.tsv WORK_DIR JAVA [JAVA_ARGS...]
set -eu
cli=$1
template=$2
words=$3
work=$4
shift 4

rm -rf "$work"
mkdir -p "$work"
cd "$work"
cat >book.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<book>
<project name="Tower" dir="out" splashdir="." bgmusic="" title="Башня" language="en"/>
<chapter id="start" next="fork" splash="" type="None">You stand at the foot of the tower.</chapter>
<chapter id="fork" next="$$$END$$$" splash="" type="Question">Up or nowhere?
[[Climb->top]]
[[Nowhere->nowhere]]</chapter>
<chapter id="top" next="$$$END$$$" splash="" type="None">The top.</chapter>
</book>
XML
"$cli" pack book.xml
"$@" readertest.WordsBookWalk "$template" "$words" out/Tower/Tower.jar
