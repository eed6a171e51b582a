#!/usr/bin/env python3
"""Writes a script with every loop run at most once, for the fuzz seeds.

The reload target refuses scripts with loops (nothing bounds how long a script call
runs), which would leave out the game's own scripts as seeds. Here
`for (A; B; C) S` becomes `{ A; if (B) S }`, `while (B) S` becomes `if (B) S` and
`do S while (B);` becomes `S`. Only meant for the well-formed seed scripts: a text it
cannot follow is written unchanged, and the target refuses it as before.

usage: fuzz_loopfree.py IN OUT
"""
import re
import sys


def skip_literal(text, i):
    """The end of the comment or string at i, or i."""
    if text.startswith("//", i):
        end = text.find("\n", i)
        return len(text) if end < 0 else end + 1
    if text.startswith("/*", i):
        end = text.find("*/", i + 2)
        return len(text) if end < 0 else end + 2
    if text.startswith('"""', i):
        end = text.find('"""', i + 3)
        return len(text) if end < 0 else end + 3
    if text[i] in "\"'":
        n = i + 1
        while n < len(text):
            if text[n] == "\\":
                n += 2
                continue
            if text[n] == text[i]:
                return n + 1
            n += 1
        return len(text)
    return i


def closing(text, i, open_char, close_char):
    """The index after the bracket that closes the one at i."""
    depth = 0
    n = i
    while n < len(text):
        skipped = skip_literal(text, n)
        if skipped != n:
            n = skipped
            continue
        if text[n] == open_char:
            depth += 1
        elif text[n] == close_char:
            depth -= 1
            if depth == 0:
                return n + 1
        n += 1
    raise ValueError("unclosed " + open_char)


def statement_end(text, i):
    """The index after the statement that starts at i (a block or up to its ';')."""
    while text[i].isspace():
        i += 1
    if text[i] == "{":
        return closing(text, i, "{", "}")
    word = re.match(r"(for|while|if|do)\b", text[i:])
    if word and word.group(1) in ("for", "while", "if"):
        header = closing(text, text.index("(", i), "(", ")")
        end = statement_end(text, header)
        if word.group(1) == "if":
            rest = re.match(r"\s*else\b", text[end:])
            if rest:
                end = statement_end(text, end + rest.end())
        return end
    n = i
    while n < len(text):
        skipped = skip_literal(text, n)
        if skipped != n:
            n = skipped
            continue
        if text[n] in "({[":
            n = closing(text, n, text[n], {"(": ")", "{": "}", "[": "]"}[text[n]])
            continue
        if text[n] == ";":
            return n + 1
        n += 1
    raise ValueError("unended statement")


def split_header(header):
    """`A; B; C` at the top level of a for header."""
    parts, depth, start = [], 0, 0
    for n, c in enumerate(header):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == ";" and depth == 0:
            parts.append(header[start:n])
            start = n + 1
    parts.append(header[start:])
    if len(parts) != 3:
        raise ValueError("not a for header")
    return parts


def unroll(text):
    out, i = [], 0
    while i < len(text):
        skipped = skip_literal(text, i)
        if skipped != i:
            out.append(text[i:skipped])
            i = skipped
            continue
        word = re.match(r"\b(for|while|do)\b", text[i:]) if (i == 0 or not (
            text[i - 1].isalnum() or text[i - 1] == "_")) else None
        if not word:
            out.append(text[i])
            i += 1
            continue
        kind = word.group(1)
        if kind == "do":
            body_end = statement_end(text, i + 2)
            tail = re.match(r"\s*while\s*", text[body_end:])
            if not tail:
                raise ValueError("do without while")
            cond_end = closing(text, body_end + tail.end(), "(", ")")
            semi = text.index(";", cond_end)
            out.append(unroll(text[i + 2:body_end]))
            i = semi + 1
            continue
        open_at = text.index("(", i)
        close_at = closing(text, open_at, "(", ")")
        header = text[open_at + 1:close_at - 1]
        body_end = statement_end(text, close_at)
        body = unroll(text[close_at:body_end])
        if kind == "while":
            out.append("if (" + header + ")" + body)
        else:
            init, cond, _ = split_header(header)
            cond = cond.strip() or "true"
            out.append("{ " + init.strip() + "; if (" + cond + ")" + body + " }")
        i = body_end
    return "".join(out)


def main():
    with open(sys.argv[1], encoding="utf-8", errors="surrogateescape") as f:
        text = f.read()
    try:
        text = unroll(text)
    except (ValueError, IndexError):
        pass
    with open(sys.argv[2], "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write(text)


if __name__ == "__main__":
    main()
