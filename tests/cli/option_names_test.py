#!/usr/bin/env python3
"""Options are named by handle: outside the option table's files no string in src/ spells an
option's name, so that a renamed or mistyped option fails the build instead of a line at run
time. A layer below the command line that tells of an option gets its name from the command
line, which composes the line.

    option_names_test.py KEPL SOURCE_DIR
"""
import os
import re
import subprocess
import sys

# The table, its values and rules, and the help's layout and examples.
TABLE_FILES = {"src/cli/option_table.cpp", "src/cli/option_values.cpp", "src/cli/option_values.h",
               "src/cli/options.h", "src/cli/help.cpp", "src/cli/help.h"}


def option_names(kepl):
    """Every long option, as --help lists them."""
    shown = subprocess.run([kepl, "--help"], capture_output=True, text=True, check=True).stdout
    return set(re.findall(r"^ +(?:-\w, )?(--[a-z][a-z-]*)", shown, re.MULTILINE))


def string_literals(text):
    """The string literals of C++ source with their line numbers, comments and characters left
    out."""
    at, line, found = 0, 1, []
    while at < len(text):
        c = text[at]
        if text.startswith("//", at):
            at = text.find("\n", at)
            at = len(text) if at < 0 else at
            continue
        if text.startswith("/*", at):
            end = text.find("*/", at + 2)
            end = len(text) if end < 0 else end + 2
            line += text.count("\n", at, end)
            at = end
            continue
        if c in "\"'":
            start, at = at + 1, at + 1
            while at < len(text) and text[at] != c:
                at += 2 if text[at] == "\\" else 1
            if c == '"':
                found.append((line, text[start:at]))
        elif c == "\n":
            line += 1
        at += 1
    return found


def main():
    kepl, source = sys.argv[1], sys.argv[2]
    names = option_names(kepl)
    if "--seed" not in names or "--door" not in names:
        sys.exit("FAIL: --help names no options: %r" % sorted(names))
    spelt = re.compile(r"(?<![\w-])(%s)(?![\w-])" % "|".join(sorted(map(re.escape, names))))
    faults = []
    for folder, _, files in os.walk(os.path.join(source, "src")):
        for name in sorted(files):
            path = os.path.relpath(os.path.join(folder, name), source)
            if not name.endswith((".cpp", ".h")) or path in TABLE_FILES:
                continue
            with open(os.path.join(source, path), encoding="utf-8") as f:
                for line, literal in string_literals(f.read()):
                    faults += ["%s:%d: %s" % (path, line, m) for m in spelt.findall(literal)]
    if faults:
        sys.exit("FAIL: option names typed as strings, not named by handle:\n" + "\n".join(faults))
    print("ok: %d option names, none typed outside the table's files" % len(names))


if __name__ == "__main__":
    main()
