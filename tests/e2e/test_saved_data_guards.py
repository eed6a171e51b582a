"""The saved data through the real game under hostile conditions: a save.json nested far
too deep is set aside with one line while the game plays on and writes a small file;
links planted at the names of a save (save.json itself, the temporary names) are
replaced or ignored, never written through; a second game on the same data folder reads
the values, says once that its changes will not be kept, and drops none of the first's;
a write blocked while the game runs is said once and reaches the disk when the game
closes."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from game_window import Game, TITLE

COUNTER = """
class Typist {
  void Bind() { Hooks::Add("Text.Entered", "OnText"); }
  void OnText(uint c) { Storage::SetInt("typed", Storage::GetInt("typed") + 1); println("typed"); }
}
void OnLoad() {
  int64 runs = Storage::GetInt("runs");
  println("runs before " + runs);
  Storage::SetInt("runs", runs + 1);
  Typist t; t.Bind();
}
"""


def saved(data):
    try:
        with open(os.path.join(data, "save.json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def windows():
    r = subprocess.run(["xdotool", "search", "--name", "^" + re.escape(TITLE) + "$"],
                       capture_output=True, text=True)
    return [int(i) for i in r.stdout.split()]


def deep_files(binary, content, data):
    for depth in (30000, 100000):
        shutil.rmtree(data, ignore_errors=True)
        os.makedirs(data)
        text = '{"deep": ' + "[" * depth + "]" * depth + "}"
        with open(os.path.join(data, "save.json"), "w") as f:
            f.write(text)
        game = Game(binary, content, files={"Game/Counter.as": COUNTER}, data=data)
        try:
            wid = game.window()
            game.wait_for(lambda: (saved(data) or {}).get("runs") == 1, "the new save")
            game.close_window(wid)
            assert game.wait_exit() == 0, game.stderr()
            errors = game.error_lines()
            assert len(errors) == 1 and "nested deeper than 64 levels" in errors[0], errors
            assert len(errors[0]) < 400, errors
            assert os.path.getsize(os.path.join(data, "save.json")) < 100
            asides = [n for n in os.listdir(data) if n.startswith("save.json.corrupt-")]
            assert len(asides) == 1, os.listdir(data)
            with open(os.path.join(data, asides[0])) as f:
                assert f.read() == text
        finally:
            game.cleanup()


def planted_links(binary, content, data, outside):
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    with open(outside, "w") as f:
        f.write("not the game's")
    game = Game(binary, content, files={"Game/Counter.as": COUNTER}, data=data)
    try:
        wid = game.window()
        game.wait_for(lambda: (saved(data) or {}).get("runs") == 1, "the first save")
        save = os.path.join(data, "save.json")
        for name in ("save.json.tmp", f"save.json.tmp-{game.proc.pid}"):
            os.symlink(outside, os.path.join(data, name))
        os.remove(save)
        os.symlink(outside, save)
        game.type(wid, "1")
        game.wait_for(lambda: not os.path.islink(save) and (saved(data) or {}).get("typed") == 1,
                      "the save after a key")
        with open(outside) as f:
            assert f.read() == "not the game's"
        game.close_cleanly(wid)
    finally:
        game.cleanup()


def two_games(binary, content, data):
    shutil.rmtree(data, ignore_errors=True)
    first = Game(binary, content, files={"Game/Counter.as": COUNTER}, data=data)
    second = None
    try:
        first_wid = first.window()
        first.wait_for(lambda: (saved(data) or {}).get("runs") == 1, "the first game's save")
        second = Game(binary, content, files={"Game/Counter.as": COUNTER}, data=data)
        second.wait_for(lambda: "runs before 1\n" in second.stdout(), "the second game's read")
        second.wait_for(lambda: "another running game holds the saved data" in second.stderr(),
                        "the second game's notice")
        second_wid = second.wait_for(lambda: [w for w in windows() if w != first_wid],
                                     "the second window")[0]
        second.type(second_wid, "1")
        second.wait_for(lambda: "typed" in second.stdout(), "a key in the second game")
        second.close_window(second_wid)
        assert second.wait_exit() == 0, second.stderr()
        errors = second.error_lines()
        assert len(errors) == 1, errors
        assert saved(data) == {"runs": 1}, saved(data)
        first.type(first_wid, "1")
        first.wait_for(lambda: (saved(data) or {}).get("typed") == 1, "the first game's save")
        first.close_cleanly(first_wid)
        assert saved(data) == {"runs": 1, "typed": 1}, saved(data)
    finally:
        if second:
            second.cleanup()
        first.cleanup()


def blocked_write(binary, content, data):
    shutil.rmtree(data, ignore_errors=True)
    game = Game(binary, content, files={"Game/Counter.as": COUNTER}, data=data)
    try:
        wid = game.window()
        game.wait_for(lambda: (saved(data) or {}).get("runs") == 1, "the first save")
        save = os.path.join(data, "save.json")
        os.remove(save)
        os.makedirs(os.path.join(save, "in-the-way"))  # the rename over it fails
        for n in range(1, 4):
            game.type(wid, "1")
            game.wait_for(lambda: game.stdout().count("typed") == n, f"key {n}")
        game.wait_for(lambda: "Cannot save data" in game.stderr(), "the failure")
        shutil.rmtree(save)
        game.close_window(wid)
        assert game.wait_exit() == 0, game.stderr()
        assert saved(data) == {"runs": 1, "typed": 3}, saved(data)
        errors = game.error_lines()
        assert len(errors) == 2, errors
        assert "Cannot save data" in errors[0] and "saved again" in errors[1], errors
    finally:
        game.cleanup()


def main(binary, content):
    root = tempfile.mkdtemp(prefix="kestrunel-e2e-guards-")
    try:
        data = os.path.join(root, "data")
        deep_files(binary, content, data)
        planted_links(binary, content, data, os.path.join(root, "outside"))
        two_games(binary, content, data)
        blocked_write(binary, content, data)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
