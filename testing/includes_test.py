#!/usr/bin/env python3
"""Checks how the source files include one another.

- No include cycle: a unit is a header and the source files of its name,
  and no chain of includes leads from a unit back to itself.
- Each folder includes only its own layer and the layers below it; tests
  and test helpers (*_test.cc, *_testing.h) may also include testing/ and
  the tool's test helpers.
- Only support/platform.cc includes the operating system's headers, and
  tests that drive the programs as processes or test the platform.

Run with the source tree as its argument; prints what it finds and exits 1.
"""
import os
import re
import sys

# Each layer and the layers it may include (its own included).
LAYERS = {
    "support": {"support"},
    "codec": {"codec", "support"},
    "index": {"index", "codec", "support"},
    "recfile": {"recfile", "index", "codec", "support"},
    "testing": {"testing", "index", "codec", "support", "recfile"},
    "pv120": {"pv120", "recfile", "index", "codec", "support", "testing"},
    "pv150": {"pv150", "recfile", "index", "codec", "support", "testing"},
    "tools/common": {"tools/common", "pv120", "pv150", "recfile", "index", "codec", "support",
                     "testing"},
    "tools/report": {"tools/report", "tools/common", "pv120", "pv150", "recfile", "index",
                     "codec", "support", "testing"},
    "tools/cmd": {"tools/cmd", "tools/report", "tools/common", "pv120", "pv150", "recfile",
                  "index", "codec", "support", "testing"},
    "tools": {"tools", "tools/cmd", "tools/report", "tools/common", "pv120", "pv150",
              "recfile", "index", "codec", "support", "testing"},
}
OS_HEADERS = re.compile(r'#include <(unistd|fcntl|sys/[a-z_]+|termios|dirent|pwd|signal|poll|'
                        r'spawn|dlfcn|pthread)\.h>')
INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def layer_of(path):
    folder = os.path.dirname(path)
    return folder if folder in LAYERS else None


def main(root):
    problems = []
    graph = {}
    for folder in LAYERS:
        directory = os.path.join(root, folder)
        for name in sorted(os.listdir(directory)):
            if not name.endswith((".h", ".cc")):
                continue
            path = f"{folder}/{name}"
            text = open(os.path.join(root, path), encoding="utf-8", errors="replace").read()
            unit = path.rsplit(".", 1)[0]
            test = name.endswith(("_test.cc", "_testing.h"))
            if OS_HEADERS.search(text) and path != "support/platform.cc" and not test:
                problems.append(f"{path}: includes an operating system header")
            for included in INCLUDE.findall(text):
                target = layer_of(included)
                if target is None:
                    continue
                helper = target == "testing" or included.endswith("_testing.h")
                if target not in LAYERS[folder] and not (test and helper):
                    problems.append(f"{path}: includes {included}, a layer above {folder}")
                if not test and included.rsplit(".", 1)[0] != unit:
                    graph.setdefault(unit, set()).add(included.rsplit(".", 1)[0])
    # Depth-first search for a chain back to where it started.
    state = {}

    def visit(unit, chain):
        state[unit] = "open"
        for next_unit in sorted(graph.get(unit, ())):
            if state.get(next_unit) == "open":
                start = chain.index(next_unit)
                problems.append("include cycle: " + " -> ".join(chain[start:] + [next_unit]))
            elif next_unit not in state:
                visit(next_unit, chain + [next_unit])
        state[unit] = "done"

    for unit in sorted(graph):
        if unit not in state:
            visit(unit, [unit])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
