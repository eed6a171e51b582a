"""The game opens its window, prints its start-up lines, and ends with status 0
when the window manager asks it to close."""

import re
import sys

from game_window import Game, geometry


def main(binary, content):
    game = Game(binary, content)
    try:
        wid = game.window()
        assert geometry(wid) == (800, 600), geometry(wid)
        game.wait_for(lambda: "Application started in " in game.stdout(), "the start line")
        game.close_window(wid)
        status = game.wait_exit()
        assert status == 0, f"exit status {status}\n{game.stderr()}"
        assert game.error_lines() == [], game.error_lines()
        lines = game.stdout().splitlines()
        span = r"-?\d+(ns|\.\d\d(us|ms|s|m|h))"
        assert re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d", lines[0]), lines[0]
        assert re.fullmatch("Clock precision seems to be ~" + span, lines[1]), lines[1]
        i = 2
        if lines[i].startswith("This might lead to problems"):
            i += 1
        registering = []
        while lines[i].startswith("Registering "):
            registering.append(lines[i])
            i += 1
        assert registering[:5] == ["Registering Array...", "Registering Math...",
                                   "Registering String...", "Registering String Utils...",
                                   "Registering Printing..."], registering
        assert registering[-1] == "Registering ScriptHooks...", registering
        assert re.fullmatch("Init took " + span, lines[i]), lines[i]
        assert re.fullmatch("Application started in " + span, lines[i + 1]), lines[i + 1]
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
