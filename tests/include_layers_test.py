#!/usr/bin/env python3
"""The includes of src/ run one way: no folder of the show's layers includes the command line or
a frontend, and no header includes itself through others. Every folder of src/ is in one of the
two lists, so that a new one is placed before it is used.

    include_layers_test.py SOURCE_DIR
"""
import os
import re
import sys

# The entries and the frontends they pick: they may include anything below them.
UPPER = {"cli", "frontends", "page", "main.cpp"}
# What the frontends and the entries build on, which includes none of them.
LOWER = {"platform", "show", "logo", "palette", "stars", "scroller", "record", "cells"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def includes(src):
    """Each source file of src/, by its path there, with the files of src/ it includes."""
    found = {}
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.relpath(os.path.join(folder, name), src)
            with open(os.path.join(src, path), encoding="utf-8") as f:
                named = INCLUDE.findall(f.read())
            found[path] = [n for n in named if os.path.exists(os.path.join(src, n))]
    return found


def cycle_from(start, graph):
    """A path of includes from `start` back to itself, or None."""
    stack, seen = [(start, [start])], set()
    while stack:
        at, path = stack.pop()
        for nxt in graph.get(at, []):
            if nxt == start:
                return path + [nxt]
            if nxt not in seen:
                seen.add(nxt)
                stack.append((nxt, path + [nxt]))
    return None


def main():
    src = os.path.join(sys.argv[1], "src")
    graph = includes(src)
    faults = []
    for top in sorted(os.listdir(src)):
        if top not in UPPER | LOWER and (top.endswith((".cpp", ".h")) or
                                         os.path.isdir(os.path.join(src, top))):
            faults.append("%s is in no layer of this test" % top)
    for path, named in sorted(graph.items()):
        if path.split("/")[0] not in LOWER:
            continue
        faults += ["%s includes %s, a layer above it" % (path, n) for n in named
                   if n.split("/")[0] in UPPER]
    for path in sorted(graph):
        cycle = cycle_from(path, graph)
        if cycle:
            faults.append("a cycle of includes: " + " -> ".join(cycle))
    if faults:
        sys.exit("FAIL:\n" + "\n".join(faults))
    print("ok: %d files, no include upwards and no cycle" % len(graph))


if __name__ == "__main__":
    main()
