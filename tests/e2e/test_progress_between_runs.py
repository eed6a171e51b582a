"""Progress outlives the game: a level cleared in one run is offered back in the next
(the first level not cleared), also after the game was killed mid-play; a saved-data
file cut in half starts the game with no progress, and the game says so on screen."""

import os
import shutil
import subprocess
import sys
import tempfile

from game_window import Game, ink, move_to_origin, screenshot

NOTE = (8, 510, 660, 24)  # the band above the legend where the flow writes the note


def main(binary, content):
    data = tempfile.mkdtemp(prefix="kestrunel-e2e-progress-")
    pictures = tempfile.mkdtemp(prefix="kestrunel-shots-")
    save = os.path.join(data, "save.json")
    try:
        first = Game(binary, content, data=data)
        try:
            wid = first.window()
            first.wait_for(lambda: "level Tutorial1: Forward" in first.stdout(), "the first level")
            assert "continue from" not in first.stdout(), first.stdout()
            first.type(wid, "1")
            first.wait_for(lambda: "level Tutorial1 done: 1 command" in first.stdout(),
                           "the end of Tutorial1", timeout=60)

            def saved():
                with open(save) as f:
                    return '"best.Tutorial1": 1' in f.read()
            first.wait_for(lambda: os.path.exists(save) and saved(), "the saved best")
            first.close_cleanly(wid)
        finally:
            first.cleanup()

        second = Game(binary, content, data=data)
        try:
            wid = second.window()
            move_to_origin(wid)
            second.wait_for(lambda: "continue from level 2: Turning?" in second.stdout(),
                            "the offer to continue")
            subprocess.run(["xdotool", "key", "--window", str(wid), "Return"], check=True)
            second.wait_for(lambda: "level Tutorial2: Turning" in second.stdout(), "Tutorial2")
            shot = os.path.join(pictures, "plain.png")
            screenshot(wid, shot)
            plain = ink(shot, *NOTE)
            # Killed mid-play: what was saved stays.
            second.proc.kill()
            second.proc.wait()
        finally:
            second.cleanup()

        third = Game(binary, content, data=data)
        try:
            wid = third.window()
            third.wait_for(lambda: "continue from level 2: Turning?" in third.stdout(),
                           "the offer after a kill")
            third.close_cleanly(wid)
        finally:
            third.cleanup()

        with open(save) as f:
            text = f.read()
        with open(save, "w") as f:
            f.write(text[:len(text) // 2])
        fourth = Game(binary, content, data=data)
        try:
            wid = fourth.window()
            move_to_origin(wid)
            fourth.wait_for(lambda: "Your saved progress could not be read" in fourth.stdout(),
                            "the note on the console")
            assert "continue from" not in fourth.stdout(), fourth.stdout()
            shot = os.path.join(pictures, "note.png")

            def note_shown():
                screenshot(wid, shot)
                return ink(shot, *NOTE) > plain + 300
            fourth.wait_for(note_shown, "the note on screen", timeout=10)
            fourth.close_window(wid)
            assert fourth.wait_exit() == 0, fourth.stderr()
            warnings = [l for l in fourth.error_lines() if "save.json" in l]
            assert len(warnings) == 1, fourth.error_lines()
        finally:
            fourth.cleanup()
    finally:
        shutil.rmtree(data, ignore_errors=True)
        shutil.rmtree(pictures, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
