#!/usr/bin/env python3
"""Checks the include structure against the layer order of the top-level CMakeLists.txt.

Every folder named in KESTRUNEL_LAYERS is a layer, listed bottom to top. A file of a layer
may include its own layer's headers and those of layers below it; an include of a higher
layer, or of tests/, bench/ or fuzz/, is reported with its file and line. So is a forward
declaration ('class X;', 'struct X;') of a class that a header of a higher layer defines:
it ties the lower layer to the higher one as an include would, but no build can see it.
The user-data keys that layers declare must all differ, and be declared in the one form
the check reads: 'EngineKey kName{number}' or 'ContextKey kName{number}'. The README's
layout table must list every layer, in the same order, and every other top-level folder.

Usage: check_layers.py [ROOT]   (ROOT defaults to the folder above this script's)
Exit status 0 when everything holds, 1 with one line per fault otherwise.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
HEADER_SUFFIXES = (".h", ".hpp")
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


CODE_NOISE = re.compile(
    r"//[^\n]*|/\*.*?\*/|R\"([^(\s]*)\(.*?\)\1\"|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'|"
    r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.S | re.M)


def code_of(text):
    """The text with comments, literals and preprocessor lines blanked out, newlines kept,
    so that offsets still give line numbers."""
    def blank(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    return CODE_NOISE.sub(blank, text)


# A namespace opening, any other brace, or a class head: 'class X;' declares, 'class X {'
# or 'class X final : Base {' defines. 'enum class', 'friend class' and a specialisation
# ('struct X<...> {') are neither.
SCOPE_TOKEN = re.compile(
    r"\bnamespace\b\s*([A-Za-z_][\w:]*)?\s*\{|\bextern\s*\{|[{}]|"
    r"(\b(?:enum|friend)\s+)?\b(class|struct)\s+([A-Za-z_]\w*)\s*"
    r"(;|(?:final\b\s*)?(?::[^;{}]*)?\{)?")


def scan_classes(text):
    """The classes a file declares ahead and those it defines, at namespace scope: lists
    of (kind, qualified name, line)."""
    code = code_of(text)
    declared, defined = [], []
    scopes = []  # one entry per open brace: the namespace's name, or None for any other

    def at_namespace_scope():
        return all(scope is not None for scope in scopes)

    def qualified(name):
        return "::".join([part for scope in scopes for part in scope.split("::") if part] +
                         [name])

    for match in SCOPE_TOKEN.finditer(code):
        token = match.group(0)
        if token.startswith("namespace"):
            # An anonymous namespace names nothing outside its file.
            scopes.append(match.group(1) or "(anonymous)")
        elif token.startswith("extern"):
            scopes.append("")
        elif token == "{":
            scopes.append(None)
        elif token == "}":
            if scopes:
                scopes.pop()
        else:
            ending = match.group(5)
            opens = ending is not None and ending.endswith("{")
            if not match.group(2) and ending and at_namespace_scope():
                line = code.count("\n", 0, match.start(3)) + 1
                entry = (match.group(3), qualified(match.group(4)), line)
                (defined if opens else declared).append(entry)
            if opens:
                scopes.append(None)
    return declared, defined


def source_files(root, layers):
    """(layer index, root-relative path) of every source file of every layer."""
    for index, layer in enumerate(layers):
        folder = os.path.join(root, layer)
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if name.endswith(SOURCE_SUFFIXES):
                yield index, f"{layer}/{name}"


def read(root, relative):
    with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as f:
        return f.read()


def check_declarations(root, layers):
    scanned = [(index, relative, *scan_classes(read(root, relative)))
               for index, relative in source_files(root, layers)]
    # The lowest layer whose headers define each class.
    home = {}
    for index, relative, _, defined in scanned:
        if relative.endswith(HEADER_SUFFIXES):
            for _, name, _ in defined:
                home[name] = min(home.get(name, index), index)
    faults = []
    for index, relative, declared, _ in scanned:
        for kind, name, line in declared:
            if name in home and home[name] > index:
                faults.append(f"{relative}:{line}: declares {kind} {name} of layer "
                              f"{layers[home[name]]}, above {layers[index]}")
    return faults


USER_DATA_KEY = re.compile(
    r"\b(EngineKey|ContextKey)\s+(k\w+)\s*\{\s*(0[xX][0-9a-fA-F]+|\d+)\s*\}")
# A key made any other way would escape the comparison.
OTHER_USER_DATA_KEY = re.compile(
    r"\b(?:EngineKey|ContextKey)\s*[({]|\b(?:EngineKey|ContextKey)\s+\w+\s*=|"
    r"_cast\s*<\s*(?:user_data::)?(?:EngineKey|ContextKey)\s*>")


def check_user_data_keys(root, layers):
    """Every key differs, engine and context alike, as the game's always have: one number
    for two slots would hand one layer's pointer to another as the wrong type."""
    faults = []
    first = {}
    for _, relative in source_files(root, layers):
        code = code_of(read(root, relative))
        for match in USER_DATA_KEY.finditer(code):
            number = int(match.group(3), 0)
            line = code.count("\n", 0, match.start()) + 1
            where = f"{relative}:{line}"
            if number in first:
                faults.append(f"{where}: user-data key {match.group(2)} is {number}, "
                              f"the number of {first[number][0]} ({first[number][1]})")
            else:
                first[number] = (match.group(2), where)
        for match in OTHER_USER_DATA_KEY.finditer(code):
            line = code.count("\n", 0, match.start()) + 1
            faults.append(f"{relative}:{line}: a user-data key made otherwise than as "
                          f"'EngineKey kName{{number}}' or 'ContextKey kName{{number}}'")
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
    faults = (check_includes(root, layers) + check_declarations(root, layers) +
              check_user_data_keys(root, layers) + check_readme(root, layers))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"layers: {len(layers)} layers, every include and declaration goes down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
