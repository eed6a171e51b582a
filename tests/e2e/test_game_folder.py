"""Game scripts follow the folder while the game runs: a script created under Game/ is
built and runs its OnLoad, one that failed to build at start is built on its next save,
a save that moves the old file aside keeps the script's state, and a deleted script is
unloaded with one line on standard error, its hook silent from then on."""

import os
import sys

from game_window import Game

LISTENER = """
int presses = 0;
class Listener {
  void Bind() { Hooks::Add("Text.Entered", "OnText"); }
  void OnText(uint c) { presses++; println("TAG " + presses); }
}
void OnLoad() { Listener l; l.Bind(); println("TAG loaded"); }
"""


def listener(tag):
    return LISTENER.replace("TAG", tag)


BROKEN = 'void OnLoad() { println("broken fixed"); '


def main(binary, content):
    game = Game(binary, content, files={"Game/Gone.as": listener("GONE"),
                                        "Game/Broken.as": BROKEN})
    try:
        wid = game.window()
        game.wait_for(lambda: "GONE loaded" in game.stdout(), "the script present at start")
        game.wait_for(lambda: "Game/Broken.as" in game.stderr(), "the compile error at start")

        with open(game.path("Game/New.as"), "w") as f:
            f.write(listener("NEW"))
        game.wait_for(lambda: "NEW loaded" in game.stdout(), "the new script's OnLoad")
        game.type(wid, "0")
        game.wait_for(lambda: "NEW 1\n" in game.stdout() and "GONE 1\n" in game.stdout(),
                      "both hooks")

        with open(game.path("Game/Broken.as"), "w") as f:
            f.write(BROKEN + "}\n")
        game.wait_for(lambda: "broken fixed" in game.stdout(), "the fixed script's OnLoad")

        # The old file moved aside, the new one written, the old one deleted.
        new = game.path("Game/New.as")
        os.rename(new, new + "~")
        with open(new, "w") as f:
            f.write(listener("NEW").replace('"NEW "', '"NEW2 "'))
        os.remove(new + "~")
        game.wait_for(lambda: "Game/New.as was modified!" in game.stdout(), "the save")

        os.remove(game.path("Game/Gone.as"))
        removed = "Game/Gone.as was removed; its script is unloaded"
        game.wait_for(lambda: removed in game.stderr(), "the removal line")
        # Reported in order, and the grace period of the save ran out before this one's.
        assert "Game/New.as was removed" not in game.stderr(), game.stderr()

        game.type(wid, "1")
        game.wait_for(lambda: "NEW2 2\n" in game.stdout(), "the saved script with its count")
        assert "GONE 2" not in game.stdout(), game.stdout()
        assert game.stdout().count("NEW loaded") == 1, game.stdout()
        assert game.stderr().count(removed) == 1, game.stderr()
        assert "removed" not in game.stdout(), game.stdout()

        game.close_window(wid)
        assert game.wait_exit() == 0
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
