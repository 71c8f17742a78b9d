#!/usr/bin/env python3
"""Writes a branching 10,000-chapter book for the story map's benchmark.

make_map_book.py OUT.xml [CHAPTERS]
Ids two folders deep; every third chapter a question with three choices:
the next chapter, one a few to tens of chapters ahead, and one back up the
story (a loop).  About 16,000 links for 10,000 chapters; every link
resolves.  Windows-1251.
"""
import random
import sys


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    rng = random.Random(1251)
    ids = [f"part{i // 1000}\\sec{i // 100 % 10}\\глава{i}" for i in range(count)]
    lines = ['<?xml version="1.0" encoding="windows-1251"?>', "<book>",
             '<project name="MapBook" dir="out" splashdir="pics" bgmusic=""/>']
    for i, cid in enumerate(ids):
        last = i == count - 1
        nxt = "$$$END$$$" if last else ids[i + 1]
        if i % 3 == 2 and i + 2 < count:
            ahead = ids[min(count - 1, i + rng.randint(2, 40))]
            back = ids[max(0, i - rng.randint(1, 30))]
            body = (f"Куда теперь?\n[[Дальше->{nxt}]]\n[[Вперёд->{ahead}]]\n"
                    f"[[Назад->{back}]]")
            lines.append(f'<chapter id="{cid}" type="Question" splash="" next="$$$END$$$">\n{body}\n</chapter>')
        else:
            lines.append(f'<chapter id="{cid}" type="Text" splash="" next="{nxt}">\nГлава {i}.\n</chapter>')
    lines.append("</book>")
    with open(out, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1251"))


if __name__ == "__main__":
    main()
