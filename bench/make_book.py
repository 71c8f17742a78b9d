#!/usr/bin/env python3
"""Writes a large project file for the benchmarks.

make_book.py OUT.xml [CHAPTERS]
About 700 bytes of mixed Cyrillic and Latin text per chapter, ids nested
two folders deep, pictures with "\\" separators in every other chapter,
a question chapter every tenth; every link resolves.  Windows-1251.
"""
import random
import sys

WORDS = ("лес река дорога дом замок рыцарь дракон тень свет ночь утро "
         "forest river road castle knight dragon shadow light night morning").split()


def text(rng, size):
    words, length = [], 0
    while length < size:
        w = rng.choice(WORDS)
        words.append(w)
        length += len(w) + 1
        if rng.random() < 0.08:
            words.append("\n")
    return " ".join(words)


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    rng = random.Random(1251)
    ids = [f"part{i // 1000}\\sec{i // 100 % 10}\\глава{i}" for i in range(count)]
    lines = ['<?xml version="1.0" encoding="windows-1251"?>', "<book>",
             '<project name="BenchBook" dir="out" splashdir="pics" bgmusic="bg.mid"/>']
    for i, cid in enumerate(ids):
        question = i % 10 == 9
        nxt = "$$$END$$$" if i == count - 1 else ids[i + 1]
        splash = f"img\\{i // 100}\\p{i}.png" if i % 2 == 0 else ""
        kind = "Question" if question else "None"
        body = text(rng, 640).replace("&", "&amp;").replace("<", "&lt;")
        if question:
            body += f"\n[[Дальше->{nxt}]]"
        lines.append(f'<chapter id="{cid}" type="{kind}" splash="{splash}" next="{nxt}">\n{body}\n</chapter>')
    lines.append("</book>")
    with open(out, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1251"))


if __name__ == "__main__":
    main()
