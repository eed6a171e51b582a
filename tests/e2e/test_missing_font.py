"""Without its font the game starts all the same, and says which folder it looked in."""

import sys

from game_window import Game


def main(binary, content):
    game = Game(binary, content, remove=["FiraSans-Regular.otf"])
    try:
        wid = game.window()
        line = game.wait_for(
            lambda: next((l for l in game.error_lines()
                          if l.startswith('Failed to load font "FiraSans-Regular.otf"')), None),
            "the font line")
        assert line.startswith('Failed to load font "FiraSans-Regular.otf" (no such file in '), line
        assert line.endswith("; the game runs in its content/ folder)"), line
        assert "failed to create the font face" not in game.stderr(), game.stderr()
        game.close_window(wid)
        assert game.wait_exit() == 0
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
