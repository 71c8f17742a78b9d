#!/bin/sh
# Opening the example book's web page at a chapter's address: "#road/fork",
# the editor's "/road/fork", a Cyrillic id as the page's own links encode
# it, a missing id (the first chapter with the reader's message), the end
# screen; every written form of an id that the tool takes (the shared
# table TYPED_IDS); following the ways a screen offers; and the reading
# position the browser keeps for a page opened without a chapter, which
# the end of the book clears.
#
# Usage: webbook-links.sh CLI BOOK_DIR WORK_DIR TYPED_IDS
set -eu
cli=$1
book=$2
work=$3
typed_ids=$4
. "$(dirname "$0")/browser.sh"

rm -rf "$work"
mkdir -p "$work/book"
cp -R "$book/." "$work/book/"
cd "$work"
"$cli" export book/book.xml book.html >export.log 2>&1 || { cat export.log; exit 1; }
page="file://$work/book.html"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The chapter the page shows and its ways, from its DOM.
# The screen drawn, without the book's data that the page also holds.
screen_of() { awk '/<main id="screen"/ { on = 1 } on { print } /<\/main>/ { on = 0 }' "$1"; }
shown_chapter() { sed -n 's/.*<main id="screen" class="screen" data-chapter="\([^"]*\)".*/\1/p' "$1"; }
ways() {
    screen_of "$1" | grep -o 'class="way[^"]*" href="[^"]*"' |
        sed 's/.*href="\([^"]*\)"/\1/'
}

# expect FRAGMENT CHAPTER [TEXT...]: the page opened at FRAGMENT shows
# CHAPTER and holds each TEXT.
expect() {
    fragment=$1
    want=$2
    shift 2
    out="open-$(printf '%s' "$fragment" | od -An -tx1 | tr -d ' \n').html"
    open_page "$work/profile" "$page$fragment" >"$out"
    rm -rf "$work/profile"
    screen_of "$out" >screen.html
    got=$(shown_chapter screen.html)
    [ "$got" = "$want" ] || fail "$fragment shows '$got', not '$want' (see $work/$out)"
    for text in "$@"; do
        grep -qF -- "$text" screen.html || fail "$fragment: no '$text' on the screen (see $work/$out)"
    done
}

expect "#road/fork" "road/fork" "<h1 tabindex=\"-1\">DemoBook</h1>" \
    "Дорога раздваивается." ">вернуться на опушку</a>" \
    'href="#start"' 'href="#road/river"' 'href="#road/hills"'
grep -qF '<p id="status" class="visually-hidden" aria-live="polite">Дорога раздваивается.' "$out" ||
    fail "the live region does not tell the chapter's change (see $work/$out)"
expect "#/road/fork" "road/fork"
expect "#road%2Ffork" "road/fork"
# "Привал", as the page's own link to it is written.
cyrillic='#%D0%9F%D1%80%D0%B8%D0%B2%D0%B0%D0%BB'
expect "#road/hills" "road/hills" "href=\"$cyrillic\"" 'href="#end"'
expect "$cyrillic" "Привал" "Вы разводите костёр"
expect "#Привал" "Привал"
expect "#no/such/chapter" "start" 'role="alert">Нет такой главы: no/such/chapter</div>' \
    'alt="Иллюстрация" src="data:image/png;base64,'
expect "" "start" "Вы просыпаетесь" 'href="#road/fork">Далее</a>'
expect "#!end" "!end" "Конец книги." 'href="#start">Сначала</a>'
expect "#end" "end" 'href="#!end">Далее</a>'
expect "#road%5Cfork" "road/fork"
# No address shows a reader anything but the book's own screens.
expect "#!screens" "start" 'role="alert">Нет такой главы: !screens</div>'

# Every way of the questions and of the last chapter opens what it names.
for fragment in "#road/fork" "#road/hills" "#end"; do
    open_page "$work/profile-ways" "$page$fragment" >ways.html
    for way in $(ways ways.html); do
        open_page "$work/profile-ways" "$page$way" >way.html
        got=$(shown_chapter way.html)
        case "$way" in
            "#!end") want="!end" ;;
            "$cyrillic") want="Привал" ;;
            *) want=${way#\#} ;;
        esac
        [ "$got" = "$want" ] || fail "the way $way from $fragment opens '$got'"
    done
done

# The page opened again without a chapter goes on where the reader was.
open_page "$work/profile-kept" "$page#road/river" >/dev/null
open_page "$work/profile-kept" "$page" >kept.html
[ "$(shown_chapter kept.html)" = "road/river" ] ||
    fail "opened again, the page shows '$(shown_chapter kept.html)', not the chapter left (road/river)"
# After the end the book starts afresh, as the phone reader does.
open_page "$work/profile-ended" "$page#road/river" >/dev/null
open_page "$work/profile-ended" "$page#!end" >/dev/null
open_page "$work/profile-ended" "$page" >ended.html
[ "$(shown_chapter ended.html)" = "start" ] ||
    fail "opened again after the end, the page shows '$(shown_chapter ended.html)', not the start"

# Every written form of an id opens the chapter the tool's rule names: a
# book with a chapter for each id of the shared table, its cases tried in
# a frame.  An address that is a chapter's own id (as the page's links
# write it) opens that chapter first.
python3 - "$typed_ids" ids.xml ids-cases.js <<'PY'
import json, sys
from xml.sax.saxutils import escape, quoteattr
cases = []
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if not line or line.startswith("#"):
        continue
    typed, stored = line.split("\t")
    for name, char in (("<TAB>", "\t"), ("<CR>", "\r"), ("<LF>", "\n")):
        typed = typed.replace(name, char)
    cases.append([typed, stored])
ids = sorted({stored for _, stored in cases})
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<book><project name="Ids"/>\n')
    for stored in ids:
        out.write('<chapter id=%s type="Text" splash="" next="$$$END$$$">%s</chapter>\n'
                  % (quoteattr(stored[1:]), escape(stored)))
    out.write("</book>\n")
with open(sys.argv[3], "w", encoding="utf-8") as out:
    out.write("var cases = %s;\n" % json.dumps([c for c in cases if c[0]], ensure_ascii=False))
PY
"$cli" export ids.xml ids.html >ids-export.log 2>&1 || { cat ids-export.log; exit 1; }
{
    echo '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><pre id="log"></pre>'
    echo '<iframe id="book" src="ids.html"></iframe><script>'
    cat ids-cases.js
    cat <<'PAGE'
document.getElementById("book").addEventListener("load", async function () {
  var view = this.contentWindow, page = view.document, lines = [];
  var own = new Set(JSON.parse(page.getElementById("book-data").textContent).chapters
                        .map(function (chapter) { return chapter.id; }));
  for (var i = 0; i < cases.length; i++) {
    var typed = cases[i][0], want = own.has(typed) ? typed : cases[i][1].slice(1);
    view.location.hash = "#!end";
    await new Promise(function (done) { setTimeout(done, 20); });
    view.location.hash = "#" + encodeURIComponent(typed);
    await new Promise(function (done) { setTimeout(done, 20); });
    var got = page.getElementById("screen").dataset.chapter;
    if (got !== want) lines.push(JSON.stringify(typed) + " opens " + JSON.stringify(got) +
                                 ", not " + JSON.stringify(want));
  }
  lines.push(cases.length + " forms tried");
  document.getElementById("log").textContent = lines.join("\n") + "\n";
});
</script></body></html>
PAGE
} >ids-page.html
open_page "$work/profile-ids" "file://$work/ids-page.html" --allow-file-access-from-files >ids-got.html
sed -n '/<pre id="log">/,/<\/pre>/p' ids-got.html |
    sed -e 's/^.*<pre id="log">//' -e '/<\/pre>/d' | unescape_html >ids.got
if ! grep -q ' forms tried$' ids.got || [ "$(wc -l <ids.got)" -ne 1 ]; then
    cat ids.got
    fail "written forms of ids open other chapters (see $work/ids-got.html)"
fi

# Reading by hand: a page of the test's own holds the book in a frame,
# clicks its ways and its Back button, goes back with the browser's
# history, and notes each screen (chapter, where the focus is, whether
# Back is offered, what the live region says, the position kept).
cat >reader.html <<'PAGE'
<!DOCTYPE html><html><body><pre id="log"></pre>
<iframe id="book" src="book.html#road/fork"></iframe>
<script>
var lines = [];
function pause() { return new Promise(function (done) { setTimeout(done, 100); }); }
document.getElementById("book").addEventListener("load", async function () {
  var view = this.contentWindow, page = view.document;
  var key = "xq-webbook:" + JSON.parse(page.getElementById("book-data").textContent).key;
  function note() {
    var back = page.querySelector(".back");
    lines.push(page.getElementById("screen").dataset.chapter + " | focus " +
               page.activeElement.tagName + " | back " + (back.hidden ? "hidden" : "shown") +
               " | said " + page.getElementById("status").textContent +
               " | kept " + view.localStorage.getItem(key));
  }
  async function click(selector) { page.querySelector(selector).click(); await pause(); note(); }
  async function browserBack() { view.history.back(); await pause(); note(); }
  try {
    note();
    await click(".choice[href='#road/hills']");
    await click(".choice[href='#%D0%9F%D1%80%D0%B8%D0%B2%D0%B0%D0%BB']");
    await click(".next");
    await click(".next");
    await click(".restart");
    await browserBack();
    await browserBack();
    await click(".back");
  } catch (e) { lines.push("error " + e); }
  document.getElementById("log").textContent = lines.join("\n") + "\n";
});
</script></body></html>
PAGE
cat >reader.want <<'WANT'
road/fork | focus BODY | back hidden | said Дорога раздваивается. Куда пойти? Можно и вернуться на опушку. | kept #road/fork
road/hills | focus H1 | back shown | said В горах холодно, но с вершины видно дом. | kept #road/hills
Привал | focus H1 | back shown | said Вы разводите костёр и отдыхаете до утра, а утром спускаетесь к дому. | kept #%D0%9F%D1%80%D0%B8%D0%B2%D0%B0%D0%BB
end | focus H1 | back shown | said Конец. | kept #end
!end | focus H1 | back shown | said Конец книги. | kept null
start | focus H1 | back shown | said Вы просыпаетесь на опушке леса. Вдали слышна река. | kept #start
!end | focus H1 | back shown | said Конец книги. | kept null
end | focus H1 | back shown | said Конец. | kept #end
Привал | focus H1 | back shown | said Вы разводите костёр и отдыхаете до утра, а утром спускаетесь к дому. | kept #%D0%9F%D1%80%D0%B8%D0%B2%D0%B0%D0%BB
WANT
open_page "$work/profile-reader" "file://$work/reader.html" --allow-file-access-from-files \
    >reader-page.html
sed -n '/<pre id="log">/,/<\/pre>/p' reader-page.html |
    sed -e 's/^.*<pre id="log">//' -e '/<\/pre>/d' | unescape_html >reader.got
diff -u reader.want reader.got || fail "reading by hand went otherwise (- expected, + the page)"

[ "$failures" -eq 0 ] || exit 1
echo "the web book opens its chapters by address, follows its ways and goes back"
