#!/bin/sh
# The web book plays the book as the phone preview shows it: the book is
# exported to one HTML file, a page of the test's own opens it in a frame,
# goes to every chapter by its address, follows each of its ways as a
# reader would, and writes what each screen shows (title, picture size,
# text, choices and where each way leads) in preview_dump's lines; the two
# must match.  The published page itself has no such mode.  The page shows a choice's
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

cat >screens.html <<'PAGE'
<!DOCTYPE html><html><body><pre id="log"></pre>
<iframe id="book" src="book.html"></iframe>
<script>
document.getElementById("book").addEventListener("load", async function () {
  var view = this.contentWindow, page = view.document, lines = [];
  var chapters = JSON.parse(page.getElementById("book-data").textContent).chapters;
  var screen = page.getElementById("screen");
  function escaped(text) { return text.replace(/\\/g, "\\\\").replace(/\n/g, "\\n"); }
  // The address of a chapter as the page's own links write it.
  function address(id) { return "#" + encodeURIComponent(id).replace(/%2F/g, "/"); }
  // Opens an address in the frame as a followed link would.
  function go(hash) {
    if (view.location.hash === hash) return Promise.resolve();
    return new Promise(function (done) {
      var late = setTimeout(done, 2000);
      view.addEventListener("hashchange", function () { clearTimeout(late); done(); },
                            { once: true });
      view.location.hash = hash;
    });
  }
  async function outcome(way, index, home) {
    if (way.tagName === "BUTTON") {
      screen.querySelectorAll(".way")[index].click();
      return "alert " + screen.querySelector(".alert").textContent;
    }
    await go(way.getAttribute("href"));
    var text = screen.querySelector(".text");
    var result = screen.dataset.chapter === "!end" ? "end"
                 : "text " + escaped(text ? text.textContent : "");
    await go(home);
    return result;
  }
  try {
    for (var i = 0; i < chapters.length; i++) {
      var home = address(chapters[i].id);
      await go(home);
      lines.push("chapter " + screen.dataset.chapter);
      lines.push("title " + screen.querySelector("h1").textContent);
      var picture = screen.querySelector("img");
      if (picture) {
        try { await picture.decode(); } catch (e) { /* reported as 0x0 */ }
        lines.push("picture " + picture.naturalWidth + "x" + picture.naturalHeight);
      }
      var text = screen.querySelector(".text");
      if (text) lines.push("text " + escaped(text.textContent));
      screen.querySelectorAll(".choice").forEach(function (choice) {
        lines.push("choice " + escaped(choice.textContent));
      });
      var ways = Array.from(screen.querySelectorAll(".way")).map(function (way) {
        return { tagName: way.tagName, caption: way.textContent,
                 getAttribute: way.getAttribute.bind(way) };
      });
      for (var w = 0; w < ways.length; w++)
        lines.push("step " + escaped(ways[w].caption) + ": " + await outcome(ways[w], w, home));
    }
  } catch (e) { lines.push("error " + e); }
  var log = document.getElementById("log");
  log.textContent = lines.join("\n") + "\n";
});
</script></body></html>
PAGE
# The page's log: empty when the browser dumped the page before its walk
# ended, which a busy machine can make it do; the walk is then run again.
for try in 1 2 3; do
    open_page "$work/profile" "file://$work/screens.html" --allow-file-access-from-files >page.html
    tr '\n' '\001' <page.html | sed -n 's/.*<pre id="log">\([^<]*\)<\/pre>.*/\1/p' |
        tr '\001' '\n' | unescape_html >web.txt
    grep -q '^chapter ' web.txt && break
done
if [ ! -s web.txt ]; then
    echo "FAIL: the page wrote no screens in $try tries (its DOM is in $work/page.html)"
    exit 1
fi
if ! diff -u preview.txt web.txt; then
    echo "FAIL: the web book and the phone preview disagree (- preview, + web book)"
    exit 1
fi
echo "the web book agrees with the phone preview on $(grep -c '^chapter ' web.txt) chapters"
