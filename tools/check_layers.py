#!/usr/bin/env python3
"""Checks the include structure against the layer order of the top-level CMakeLists.txt.

Every folder named in KESTRUNEL_LAYERS is a layer, listed bottom to top. A file of a layer
may include its own layer's headers and those of layers below it; an include of a higher
layer, or of tests/, bench/ or fuzz/, is reported with its file and line. The README's
layout table must list every layer, in the same order, and every other top-level folder.

Usage: check_layers.py [ROOT]   (ROOT defaults to the folder above this script's)
Exit status 0 when everything holds, 1 with one line per fault otherwise.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
# Folders above every layer: they may include anything, nothing may include them.
TOP_FOLDERS = ("tests", "bench", "fuzz")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_layers(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"set\(KESTRUNEL_LAYERS\s+([^)]*)\)", text)
    if not match:
        raise SystemExit("CMakeLists.txt: no set(KESTRUNEL_LAYERS ...)")
    return match.group(1).split()


def layer_of(path, layers):
    """The index of the layer holding a root-relative path (the deepest folder that
    matches), None for a path outside every layer."""
    best = None
    for index, layer in enumerate(layers):
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(layers[best]):
                best = index
    return best


def check_includes(root, layers):
    faults = []
    for index, layer in enumerate(layers):
        folder = os.path.join(root, layer)
        if not os.path.isdir(folder):
            faults.append(f"{layer}: a layer in CMakeLists.txt that is not a folder")
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            relative = f"{layer}/{name}"
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    if "/" not in included or included.startswith("."):
                        # Next to the including file, or a relative climb out of it.
                        target = os.path.normpath(os.path.join(layer, included))
                    else:
                        target = os.path.normpath(included)
                    target = target.replace(os.sep, "/")
                    if target.split("/")[0] in TOP_FOLDERS:
                        faults.append(f"{relative}:{number}: includes {included}, "
                                      f"which no layer may include")
                        continue
                    target_layer = layer_of(target, layers)
                    if target_layer is None:
                        if os.path.exists(os.path.join(root, target)):
                            faults.append(f"{relative}:{number}: includes {included}, "
                                          f"which is in no layer")
                        continue  # a header of the system or a library
                    if target_layer > index:
                        faults.append(f"{relative}:{number}: includes {included} of layer "
                                      f"{layers[target_layer]}, above {layer}")
    return faults


def check_readme(root, layers):
    path = os.path.join(root, "README.md")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^## Layout\n(.*?)(?=^## |\Z)", text, re.M | re.S)
    if not section:
        return ["README.md: no '## Layout' section"]
    listed = re.findall(r"^\|\s*`([^`]+?)/?`", section.group(1), re.M)
    faults = []
    order = [folder for folder in listed if folder in layers]
    if order != layers:
        faults.append("README.md: the layout table lists the layers as " + " ".join(order) +
                      "; CMakeLists.txt has " + " ".join(layers))
    for name in sorted(os.listdir(root)):
        if name.startswith(".") or name.startswith("build") or not os.path.isdir(
                os.path.join(root, name)):
            continue
        if name not in listed and not any(folder.startswith(name + "/") for folder in listed):
            faults.append(f"README.md: the layout table does not list {name}/")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    layers = read_layers(root)
    faults = check_includes(root, layers) + check_readme(root, layers)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"layers: {len(layers)} layers, every include goes down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
