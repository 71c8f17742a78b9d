#!/usr/bin/python3
"""The printed book read back as a reader's tools read it.

Each book is exported by xml2quillet-cli to a PDF, then:
  - qpdf --check passes with no warning;
  - pdffonts shows every font embedded;
  - each section N begins on the page its named destination opens, under
    a header whose range holds N, and holds the text the phone shows for
    the chapter the numbers file gives N;
  - each link annotation covers a "turn to N" and leads to the page where
    section N begins, and every "turn to N" of a page has its link;
  - pdftotext finds every chapter's words, once.
A book given as a .py script is first written by it (10,000 chapters);
there the links and sections of every 97th page are checked.

Usage: print-check.py CLI PREVIEW_DUMP WORK PICS BOOK_DIR|MAKE_BOOK.py [PAPER]
(uses Debian's python3-pypdf: run with /usr/bin/python3)
"""
import os
import re
import shutil
import subprocess
import sys

from pypdf import PdfReader

TURN_TO = re.compile(r"(?:[Tt]urn\s+to|[Пп]ерейдите\s+к)\s+(\d+)")
RANGE = re.compile(r"^(\d+)(?:\u2013(\d+))?$")
PAPERS = {"a5": (419.5, 595.3), "a4": (595.3, 841.9), "letter": (612.0, 792.0)}


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def bare(text):
    return re.sub(r"\s+", "", text)


def screens(preview_dump, book):
    """Chapter id -> the text the phone shows, from the preview's own dump."""
    out = subprocess.run([preview_dump, book], capture_output=True, check=True).stdout
    texts, chapter = {}, None
    for line in out.decode("utf-8").split("\n"):
        if line.startswith("chapter "):
            chapter = line[len("chapter "):]
            texts[chapter] = ""
        elif line.startswith("text ") and chapter is not None and not texts[chapter]:
            texts[chapter] = line[len("text "):].replace("\\n", "\n").replace("\\\\", "\\")
    return texts


def numbers(path):
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line and not line.startswith("#"):
                number, chapter = line.split(" ", 1)
                out[int(number)] = chapter
    return out


LINE = re.compile(r'<line xMin="[^"]*" yMin="([^"]*)" xMax="[^"]*" yMax="([^"]*)">(.*?)</line>',
                  re.S)
WORD = re.compile(r'<word xMin="([^"]*)" yMin="[^"]*" xMax="([^"]*)" yMax="[^"]*">([^<]*)</word>')


class Pages:
    """The words of each page as poppler places them: lines of (x0, x1, word),
    y from the top.  Read for all pages, or only for the pages `only` names
    (0-based), taken out into a PDF of their own by qpdf first: poppler
    reads a large book's cross-references for every run."""

    def __init__(self, pdf, count, only=None):
        self.count, self.pages = count, {}
        if only is None:
            self.read(pdf, list(range(count)))
            return
        wanted = sorted(i for i in only if 0 <= i < count)
        part = pdf + ".pages.pdf"
        subprocess.run(["qpdf", "--empty", "--pages", pdf,
                        ",".join(str(i + 1) for i in wanted), "--", part], check=True)
        self.read(part, wanted)

    def read(self, pdf, indices):
        html = subprocess.run(["pdftotext", "-bbox-layout", pdf, "-"], capture_output=True,
                              check=True).stdout
        for i, page in zip(indices, html.decode("utf-8").split("<page ")[1:]):
            lines = []
            for top, bottom, words in LINE.findall(page):
                lines.append((float(top), float(bottom),
                              [(float(a), float(b), unescape(w)) for a, b, w in WORD.findall(words)]))
            self.pages[i] = lines

    def lines(self, i):
        if i >= self.count:
            return []
        return self.pages[i]

    def text(self, i):
        return "\n".join(" ".join(w for _, _, w in words) for _, _, words in self.lines(i))

    def words_in(self, i, left, top, right, bottom):
        return " ".join(w for y0, y1, words in self.lines(i) if top <= (y0 + y1) / 2 <= bottom
                        for x0, x1, w in words if x1 > left and x0 < right)


def unescape(word):
    return (word.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"')
            .replace("&amp;", "&"))


def check_fonts(pdf):
    out = subprocess.run(["pdffonts", pdf], capture_output=True, text=True, check=True).stdout
    fonts = out.strip().split("\n")[2:]
    if not fonts:
        fail(pdf + ": no fonts")
    for line in fonts:
        # name type [type] encoding emb sub uni object id: emb is 5th from the end
        if line.split()[-5] != "yes":
            fail(pdf + ": a font is not embedded: " + line)


def check_pdf(pdf, paper, texts, by_number, sample):
    reader = PdfReader(pdf)
    pages = reader.pages
    width, height = (float(v) for v in pages[0].mediabox.upper_right)
    want = PAPERS[paper]
    if abs(width - want[0]) > 1 or abs(height - want[1]) > 1:
        fail(f"{pdf}: pages of {width}x{height}, not {paper}")
    index_of = {page.indirect_reference.idnum: i for i, page in enumerate(pages)}
    starts = {}
    for name, dest in reader.named_destinations.items():
        starts[int(name)] = reader.get_destination_page_number(dest)
    if sorted(starts) != sorted(by_number):
        fail(f"{pdf}: named destinations {sorted(starts)[:10]}... are not the sections "
             f"{sorted(by_number)[:10]}...")
    # The outline's first entry, not the whole tree: reading 10,000 entries
    # takes pypdf minutes.
    outlines = reader.trailer["/Root"].get("/Outlines")
    if outlines is None or "/First" not in outlines.get_object():
        fail(pdf + ": no outline")

    only = None
    if sample:
        only = set(range(0, len(pages), sample))
        for start in starts.values():
            if start % sample == 0:
                only |= {start, start + 1}
    words = Pages(pdf, len(pages), only)
    text_of = words.text

    for number, chapter in sorted(by_number.items()):
        start = starts[number]
        if sample and start % sample:
            continue
        lines = [l.strip() for l in text_of(start).split("\n") if l.strip()]
        ranges = [RANGE.match(l) for l in lines[:1]]
        if not ranges or not ranges[0]:
            fail(f"{pdf}: page {start + 1} has no header range: {lines[:1]}")
        low = int(ranges[0].group(1))
        high = int(ranges[0].group(2) or low)
        if not low <= number <= high:
            fail(f"{pdf}: section {number} begins on page {start + 1}, headed {low}-{high}")
        if str(number) not in lines[1:]:
            fail(f"{pdf}: page {start + 1} shows no heading {number}")
        shown = bare(texts.get(chapter, ""))[:60]
        if shown and shown not in bare(text_of(start) + text_of(start + 1)):
            fail(f"{pdf}: section {number} does not hold the text of '{chapter}'")

    links = 0
    for i, page in enumerate(pages):
        if sample and i % sample:
            continue
        annotations = [a.get_object() for a in page.get("/Annots", [])]
        annotations = [a for a in annotations if a.get("/Subtype") == "/Link"]
        phrases = len(TURN_TO.findall(text_of(i)))
        if phrases != len(annotations):
            fail(f"{pdf}: page {i + 1} has {phrases} 'turn to' and {len(annotations)} links")
        for a in annotations:
            x0, y0, x1, y1 = (float(v) for v in a["/Rect"])
            covered = words.words_in(i, x0, height - y1, x1, height - y0)
            said = TURN_TO.search(covered)
            if not said:
                fail(f"{pdf}: a link on page {i + 1} covers no 'turn to N': {covered!r}")
            target = index_of[a["/Dest"][0].idnum]
            number = int(said.group(1))
            if number not in starts or target != starts[number]:
                fail(f"{pdf}: 'turn to {number}' on page {i + 1} leads to page {target + 1}, "
                     f"section {number} begins on page {starts.get(number, -1) + 1}")
            links += 1
    return len(pages), links


def check_words(pdf, texts):
    out = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, check=True).stdout
    kept = []
    for page in out.decode("utf-8").split("\f"):
        lines = page.split("\n")
        # the header's range is no part of any chapter
        first = next((k for k, l in enumerate(lines) if l.strip()), None)
        if first is not None and RANGE.match(lines[first].strip()):
            del lines[first]
        kept.append("\n".join(lines))
    whole = bare("\n".join(kept))
    shown = [bare(t) for t in texts.values() if bare(t)]
    found = occurrences(texts, [whole])
    expected = occurrences(texts, shown)
    for chapter, text in texts.items():
        words = bare(text)
        if not words:
            continue
        if found[words] == 0 or (len(words) >= 12 and found[words] != expected[words]):
            fail(f"{pdf}: the words of '{chapter}' are found {found[words]} times, "
                 f"not {expected[words]}")


KEY = 12


def occurrences(texts, haystacks):
    """How often each chapter's bare words stand in the haystacks (each
    haystack counted once for words of fewer than KEY characters).  One pass
    over the haystacks, looking up each place by its first KEY characters,
    so that 10,000 chapters take seconds, not an hour."""
    counts, by_key, short = {}, {}, set()
    for text in texts.values():
        words = bare(text)
        if not words or words in counts:
            continue
        counts[words] = 0
        if len(words) < KEY:
            short.add(words)
        else:
            by_key.setdefault(words[:KEY], []).append(words)
    for haystack in haystacks:
        for words in short:
            counts[words] += words in haystack
        for at in range(len(haystack) - KEY + 1):
            for words in by_key.get(haystack[at:at + KEY], ()):
                if haystack.startswith(words, at):
                    counts[words] += 1
    return counts


def main():
    cli, preview_dump, work, pics, book = sys.argv[1:6]
    paper = sys.argv[6] if len(sys.argv) > 6 else "a5"
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    sample = 0
    if book.endswith(".py"):
        subprocess.run([sys.executable, book, os.path.join(work, "book.xml"), "10000"],
                       check=True)
        sample = 97
    else:
        shutil.copytree(book, work, dirs_exist_ok=True)
        if not os.path.isdir(os.path.join(work, "pics")):
            shutil.copytree(pics, os.path.join(work, "pics"))
    xml = os.path.join(work, "book.xml")
    pdf = os.path.join(work, "book.pdf")
    args = [cli, "export", xml, pdf] + (["--paper", paper] if paper != "a5" else [])
    run = subprocess.run(args, capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"export of {book}: exit {run.returncode}: {run.stdout}{run.stderr}")

    check = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
    if check.returncode != 0 or "WARNING" in check.stdout + check.stderr:
        fail(f"qpdf --check {pdf}: exit {check.returncode}\n{check.stdout}{check.stderr}")
    check_fonts(pdf)
    texts = screens(preview_dump, xml)
    by_number = numbers(os.path.join(work, "book.sections.txt"))
    if sorted(by_number.values()) != sorted(texts):
        fail(f"{book}: the numbers file does not name every chapter once")
    pages, links = check_pdf(pdf, paper, texts, by_number, sample)
    check_words(pdf, texts)
    print(f"ok: {book}: {len(by_number)} sections on {pages} pages, {links} links checked")


if __name__ == "__main__":
    main()
