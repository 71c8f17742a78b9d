#!/usr/bin/env python3
"""The --help text and the manual page name the same options and commands.

Usage: manual_matches_help.py PROGRAM PAGE.1

Compares what they name, not their wording: every --option either one
mentions must be in the other, and the commands on the usage lines of
--help must be the entries of the page's COMMANDS section.
"""
import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z-]*")


def roff_to_text(roff):
    text = re.sub(r"\\f[BIRP]", "", roff)
    return text.replace("\\-", "-").replace("\\&", "")


def help_commands(help_text, program):
    # "Usage: prog check ..." and the continuation lines "       prog pack ...".
    usage = re.compile(r"^(?:Usage:)?\s*" + re.escape(program) + r"\s+([a-z][a-z-]*)\b")
    return {m.group(1) for line in help_text.splitlines() if (m := usage.match(line))}


def page_commands(roff):
    section = re.search(r"^\.SH COMMANDS\n(.*?)(?=^\.SH |\Z)", roff, re.M | re.S)
    if not section:
        return set()
    # An entry is a line that starts with the command word in bold, outside
    # the indented text (.RS ... .RE) that describes it.
    commands, depth = set(), 0
    for line in section.group(1).splitlines():
        depth += line.startswith(".RS") - line.startswith(".RE")
        if depth == 0 and (m := re.match(r"\\fB([a-z][a-z-]*)\\fR", line)):
            commands.add(m.group(1))
    return commands


def main():
    program, page = sys.argv[1], sys.argv[2]
    name = os.path.basename(program)
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    with open(page, encoding="utf-8") as f:
        roff = f.read()
    page_text = roff_to_text(roff)

    failures = []
    for what, in_help, in_page in (
        ("options", set(OPTION.findall(help_text)), set(OPTION.findall(page_text))),
        ("commands", help_commands(help_text, name), page_commands(roff)),
    ):
        if in_help - in_page:
            failures.append(f"{what} in --help but not in {page}: {sorted(in_help - in_page)}")
        if in_page - in_help:
            failures.append(f"{what} in {page} but not in --help: {sorted(in_page - in_help)}")
    if not OPTION.findall(help_text):
        failures.append("--help names no option at all: is it the usage text?")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
