"""Saved data outlives the game: a value a script stores is in save.json while the game
still runs, the next run reads it back, and a file cut in half by a crash is set aside
with one warning line while the game starts with nothing saved. A data folder that
cannot be made gives one error line, and the game plays on."""

import json
import os
import shutil
import sys
import tempfile

from game_window import Game

COUNTER = """
void OnLoad() {
  int64 runs = Storage::GetInt("runs");
  println("runs before " + runs);
  Storage::SetInt("runs", runs + 1);
  Storage::SetString("who", "robot \\u00e9");
}
"""


def run(binary, content, data, expect_runs):
    game = Game(binary, content, files={"Game/Counter.as": COUNTER}, data=data)
    try:
        wid = game.window()
        game.wait_for(lambda: f"runs before {expect_runs}\n" in game.stdout(), "the stored count")
        save = os.path.join(data, "save.json")

        def written():
            try:
                with open(save) as f:
                    return json.load(f).get("runs") == expect_runs + 1
            except (OSError, ValueError):
                return False
        # On disk by the end of the frame, not only when the game ends.
        game.wait_for(written, "the new count in save.json")
        game.close_window(wid)
        assert game.wait_exit() == 0, game.stderr()
        return game.error_lines()
    finally:
        game.cleanup()


def main(binary, content):
    data = tempfile.mkdtemp(prefix="kestrunel-e2e-saved-")
    try:
        folder = os.path.join(data, "missing", "kestrunel")  # made as the game starts
        assert run(binary, content, folder, 0) == []
        assert run(binary, content, folder, 1) == []
        save = os.path.join(folder, "save.json")
        with open(save) as f:
            whole = f.read()
        assert json.loads(whole)["who"] == "robot \u00e9", whole
        with open(save, "w") as f:
            f.write(whole[: len(whole) // 2])
        errors = run(binary, content, folder, 0)
        assert len(errors) == 1 and "is damaged" in errors[0], errors
        asides = [n for n in os.listdir(folder) if n.startswith("save.json.corrupt-")]
        assert len(asides) == 1, os.listdir(folder)
        with open(os.path.join(folder, asides[0])) as f:
            assert f.read() == whole[: len(whole) // 2]

        blocked = os.path.join(data, "plain")
        with open(blocked, "w") as f:
            f.write("not a folder")
        game = Game(binary, content, files={"Game/Counter.as": COUNTER},
                    data=os.path.join(blocked, "kestrunel"))
        try:
            wid = game.window()
            game.wait_for(lambda: "Cannot save data" in game.stderr(), "the error line")
            game.type(wid, "1")
            game.wait_for(lambda: "command 1 FULL_FORWARD" in game.stdout(), "a command")
            game.close_window(wid)
            assert game.wait_exit() == 0, game.stderr()
            errors = game.error_lines()
            assert len(errors) == 1 and "the game goes on without saving" in errors[0], errors
        finally:
            game.cleanup()
    finally:
        shutil.rmtree(data, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
