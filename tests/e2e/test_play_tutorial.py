"""Playing the first level through the real window: typing 1 drives the robot, the
command is printed and appears in the interface's history, the level played to its end
loads the next one, and closing the window ends the game with status 0.

With KESTRUNEL_SCREENSHOT set, a screenshot of the second level in play is saved there."""

import os
import shutil
import sys
import tempfile
import time

from game_window import SHORT_BEAT, Game, ink, move_to_origin, screenshot

# The interface draws the newest command of the history centred at (W - 60, 88).
HISTORY = (682, 78, 116, 22)
TITLE = (16, 6, 290, 26)


def main(binary, content):
    game = Game(binary, content, args=SHORT_BEAT)
    # Outside the game's folder, whose changes the game reports.
    pictures = tempfile.mkdtemp(prefix="kestrunel-shots-")
    try:
        wid = game.window()
        move_to_origin(wid)
        game.wait_for(lambda: "level Tutorial1: Forward" in game.stdout(), "the first level")
        before = os.path.join(pictures, "before.png")

        def title_shown():
            screenshot(wid, before)
            return ink(before, *TITLE) > 100
        game.wait_for(title_shown, "the level's title on screen", timeout=10)
        empty = ink(before, *HISTORY)

        game.type(wid, "1")
        game.wait_for(lambda: "command 1 FULL_FORWARD (1 on Tutorial1)\n" in game.stdout(),
                      "the command's line")
        after = os.path.join(pictures, "after.png")

        def history_shown():
            screenshot(wid, after)
            return ink(after, *HISTORY) > empty + 40
        game.wait_for(history_shown, "FULL_FORWARD in the history", timeout=10)

        # The robot drives to the goal; the level ends and the flow loads the next one.
        game.wait_for(lambda: "level Tutorial1 done: 1 command, par 1\n" in game.stdout(),
                      "the end of Tutorial1", timeout=60)
        game.wait_for(lambda: "level Tutorial2: Turning" in game.stdout(), "Tutorial2",
                      timeout=10)

        target = os.environ.get("KESTRUNEL_SCREENSHOT")
        if target:
            game.type(wid, "1")
            game.wait_for(lambda: "command 1 FULL_FORWARD (1 on Tutorial2)\n" in game.stdout(),
                          "a command on Tutorial2")
            time.sleep(2.5)  # for the picture only: the robot on its way, tracks behind it
            shot = os.path.join(pictures, "play.png")
            screenshot(wid, shot)
            shutil.copyfile(shot, target)
            print(f"screenshot saved to {target}")

        game.close_cleanly(wid)
    finally:
        game.cleanup()
        shutil.rmtree(pictures, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
