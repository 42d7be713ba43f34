#!/usr/bin/env python3
"""Checks every #include "…" below a source folder against the table of allowed layer pairs.

Usage: check_layers.py SOURCE_FOLDER TABLE
Prints one line per forbidden include and exits with 1 if there is any.
"""

import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".c", ".cpp", ".h", ".hpp"}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.MULTILINE)


def read_table(path):
    """Returns (layers, exceptions): name -> set of allowed layers; file -> set of layers."""
    layers, exceptions = {}, {}
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, colon, allowed = line.partition(":")
        if not colon:
            raise SystemExit(f"{path}:{number}: a row is 'layer: allowed layers'")
        rows = exceptions if Path(name).suffix in SOURCE_SUFFIXES else layers
        rows[name.strip()] = set(allowed.split())
    unknown = set().union(*layers.values(), *exceptions.values()) - layers.keys()
    if unknown:
        raise SystemExit(f"{path}: allowed layers without a row: {' '.join(sorted(unknown))}")
    return layers, exceptions


def layer_of(path, layers):
    """The longest layer name that the path starts with, up to a '/', '.' or '_'."""
    matches = [name for name in layers
               if path.startswith(name) and path[len(name):len(name) + 1] in ("/", ".", "_")]
    return max(matches, key=len, default=None)


def check(source_folder, table):
    layers, exceptions = read_table(table)
    faults, used = [], set()
    root = Path(source_folder)
    for file in sorted(p for p in root.rglob("*") if p.suffix in SOURCE_SUFFIXES):
        path = file.relative_to(root).as_posix()
        own = layer_of(path, layers)
        if own is None:
            faults.append(f"{path}: in no layer of the table")
            continue
        text = file.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            included = match.group(1)
            line = text.count("\n", 0, match.start()) + 1
            target = layer_of(included, layers)
            if target is None:
                faults.append(f"{path}:{line}: includes {included}, which is in no layer")
            elif target == own or target in layers[own]:
                continue
            elif target in exceptions.get(path, ()):
                used.add((path, target))
            else:
                faults.append(f"{path}:{line}: {own} may not include {target} ({included})")
    for path, allowed in sorted(exceptions.items()):
        for target in sorted(allowed):
            if (path, target) not in used:
                faults.append(f"{table}: the exception {path}: {target} is no longer needed")
    return faults


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    faults = check(sys.argv[1], sys.argv[2])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
