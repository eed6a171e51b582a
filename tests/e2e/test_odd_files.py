"""Files of the wrong kind where the game looks: the font as a pipe (reading it would
block the start) and, under Game/, a link to / (following it would load every script on
the machine), a pipe with a script's name and a script too large to read. The game
starts at once, says what it skipped, and closes normally."""

import os
import sys

from game_window import Game


def main(binary, content):
    def odd_files(folder):
        os.mkfifo(os.path.join(folder, "FiraSans-Regular.otf"))
        os.symlink("/", os.path.join(folder, "Game", "rootlink"))
        os.mkfifo(os.path.join(folder, "Game", "pipe.as"))
        # Sparse: more bytes than the script library counts, none of them written.
        with open(os.path.join(folder, "Game", "huge.as"), "wb") as huge:
            huge.truncate((1 << 31) + 1)

    game = Game(binary, content, remove=["FiraSans-Regular.otf"], prepare=odd_files)
    try:
        wid = game.window()
        game.wait_for(lambda: "Application started in " in game.stdout(), "the start line")
        game.close_window(wid)
        status = game.wait_exit()
        assert status == 0, f"exit status {status}\n{game.stderr()}"
        assert game.error_lines() == [
            'Failed to load font "FiraSans-Regular.otf" (not a plain file)',
            "Game/huge.as: The file cannot be read",
            "Game/pipe.as: The file cannot be read"], game.error_lines()
        assert "rootlink" not in game.stdout(), game.stdout()
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
