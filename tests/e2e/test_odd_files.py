"""Files of the wrong kind where the game looks: the font as a pipe (reading it would
block the start) and, under Game/, a link to / (following it would load every script on
the machine). The game starts at once, says what it skipped, and closes normally."""

import os
import sys

from game_window import Game


def main(binary, content):
    def odd_files(folder):
        os.mkfifo(os.path.join(folder, "FiraSans-Regular.otf"))
        os.symlink("/", os.path.join(folder, "Game", "rootlink"))

    game = Game(binary, content, remove=["FiraSans-Regular.otf"], prepare=odd_files)
    try:
        wid = game.window()
        game.wait_for(lambda: "Application started in " in game.stdout(), "the start line")
        game.close_window(wid)
        status = game.wait_exit()
        assert status == 0, f"exit status {status}\n{game.stderr()}"
        assert game.error_lines() == [
            'Failed to load font "FiraSans-Regular.otf" (not a plain file)'], game.error_lines()
        assert "rootlink" not in game.stdout(), game.stdout()
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
