#!/usr/bin/env python3
"""Writes a book folder for the packaging benchmark.

make_pack_book.py FOLDER PACKAGE_DIR [CHAPTERS] [PICTURES]
FOLDER gets book.xml (Windows-1251), pics/ and theme.mid; the project
element sends the package to PACKAGE_DIR.  About 700 bytes of mixed
Cyrillic and Latin text per chapter, ids nested two folders deep, one
picture of about 5 KB (incompressible, as PNG data is) for every
CHAPTERS/PICTURES chapters, each picture used once.
"""
import os
import random
import sys

from make_book import text  # the loading benchmark's chapter text


def main():
    folder, package_dir = sys.argv[1], sys.argv[2]
    chapters = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    pictures = int(sys.argv[4]) if len(sys.argv) > 4 else 2000
    every = max(1, chapters // pictures)
    rng = random.Random(2007)
    os.makedirs(os.path.join(folder, "pics"), exist_ok=True)
    with open(os.path.join(folder, "theme.mid"), "wb") as f:
        f.write(b"MThd" + rng.randbytes(60000))

    ids = [f"part{i // 1000}\\sec{i // 100 % 10}\\глава{i}" for i in range(chapters)]
    lines = ['<?xml version="1.0" encoding="windows-1251"?>', "<book>",
             f'<project name="PackBook" dir="{package_dir}" splashdir="pics" bgmusic="theme.mid"/>']
    for i, cid in enumerate(ids):
        nxt = "$$$END$$$" if i == chapters - 1 else ids[i + 1]
        splash = ""
        if i % every == 0 and i // every < pictures:
            splash = f"set{i // every // 100}\\p{i}.png"
            path = os.path.join(folder, "pics", f"set{i // every // 100}", f"p{i}.png")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(b"\x89PNG\r\n\x1a\n" + rng.randbytes(rng.randint(4000, 6000)))
        kind = "Question" if i % 10 == 9 else "None"
        lines.append(f'<chapter id="{cid}" type="{kind}" splash="{splash}" next="{nxt}">\n'
                     f'{text(rng, 640)}\n</chapter>')
    lines.append("</book>")
    with open(os.path.join(folder, "book.xml"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1251"))


if __name__ == "__main__":
    main()
