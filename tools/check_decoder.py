#!/usr/bin/env python3
"""Checks that the level library holds the one decoder of .lvl files.

Only level_format/ (the layout) and level_source/ (the encoder and the decoder) may read
the format's fields: a file of any other layer of KESTRUNEL_LAYERS that names a field,
a unit reader or an alias of the layout's namespace is reported with its file and line.
Reading a file as bytes, up to the largest useful size, is no decoding and is allowed.

Usage: check_decoder.py [ROOT]   (ROOT defaults to the folder above this script's)
Exit status 0 when everything holds, 1 with one line per fault otherwise.
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # nothing of the check is left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import SOURCE_SUFFIXES, read_layers  # noqa: E402

DECODER_LAYERS = ("level_format", "level_source")
ALLOWED = {"kLargestUsefulSize"}
USE = re.compile(r"\bLevelFormat::(\w+)|\bnamespace\s+\w+\s*=\s*(?:::)?LevelFormat\b")


def check(root, layers):
    faults = []
    for layer in layers:
        folder = os.path.join(root, layer)
        if layer in DECODER_LAYERS or not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    for match in USE.finditer(line.split("//")[0]):
                        if match.group(1) in ALLOWED:
                            continue
                        what = match.group(1) or "an alias of LevelFormat"
                        faults.append(f"{layer}/{name}:{number}: reads the level format "
                                      f"({what}); decode with level_source::Decode")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    faults = check(root, read_layers(root))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("decoder: only level_source reads the level format")
    return 0


if __name__ == "__main__":
    sys.exit(main())
