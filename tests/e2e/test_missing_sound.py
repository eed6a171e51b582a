"""Without tick.wav the game stops with one clear error line and a failure status."""

import sys

from game_window import Game


def main(binary, content):
    game = Game(binary, content, remove=["tick.wav"])
    try:
        status = game.wait_exit()
        assert status > 0, f"exit status {status}"
        errors = game.error_lines()
        # One line, naming the folder it looked in and where the game runs.
        assert len(errors) == 1, errors
        assert errors[0].startswith("kestrunel: Failed to load tick.wav (no such file in "), errors
        assert errors[0].endswith("; the game runs in its content/ folder)"), errors
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
