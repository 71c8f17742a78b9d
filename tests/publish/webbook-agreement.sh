#!/bin/sh
# The web book plays the book as the phone preview shows it: the book is
# exported to one HTML file, the page's "#!screens" mode draws every
# chapter with the player's own functions and writes what each screen
# shows (title, picture size, text, choices and where each way leads) in
# preview_dump's lines, and the two must match.  The page shows a choice's
# caption whole where the phone's list breaks it into lines, and has no
# soft keys: the preview's breaks go (a blank stays before each) and its
# command lines go.
# Books without pictures of their own borrow the example book's.
#
# Usage: webbook-agreement.sh CLI PREVIEW_DUMP BOOK_DIR PICTURES WORK_DIR
set -eu
cli=$1
dump=$2
book=$3
pictures=$4
work=$5
. "$(dirname "$0")/browser.sh"

rm -rf "$work"
mkdir -p "$work/book"
cp -R "$book/." "$work/book/"
[ -d "$work/book/pics" ] || cp -R "$pictures" "$work/book/pics"
cd "$work"
"$cli" export book/book.xml book.html >export.log 2>&1 || { cat export.log; exit 1; }

"$dump" book/book.xml | awk '
    # A caption as the page shows it: each escaped line break gone.
    function whole(s,    out, i, c) {
        out = ""
        for (i = 1; i <= length(s); i++) {
            c = substr(s, i, 2)
            if (c == "\\\\") { out = out c; i++ }
            else if (c == "\\n") i++
            else out = out substr(s, i, 1)
        }
        return out
    }
    /^command / || /^choice fit wrap on$/ { next }
    /^chapter / { n = 0 }
    /^choice / { caption[++n] = substr($0, 8); print "choice " whole(caption[n]); next }
    /^step / {
        for (k = 1; k <= n; k++)
            if (index($0, "step " caption[k] ": ") == 1) {
                print "step " whole(caption[k]) substr($0, length("step " caption[k]) + 1)
                next
            }
    }
    { print }' >preview.txt

open_page "$work/profile" "file://$work/book.html#!screens" >page.html
sed -n '/<pre id="dump">/,/<\/pre>/p' page.html |
    sed -e 's/^.*<pre id="dump">//' -e '/<\/pre>/d' | unescape_html >web.txt
if [ ! -s web.txt ]; then
    echo "FAIL: the page wrote no screens (its DOM is in $work/page.html)"
    exit 1
fi
if ! diff -u preview.txt web.txt; then
    echo "FAIL: the web book and the phone preview disagree (- preview, + web book)"
    exit 1
fi
echo "the web book agrees with the phone preview on $(grep -c '^chapter ' web.txt) chapters"
