"""A script edited while the game runs is rebuilt with its state kept, whichever
way the editor saves it; a compile error keeps the old code running."""

import os
import subprocess
import sys

from game_window import Game

NAME = "Game/Probe.as"
SCRIPT = """
int presses = 0;
class Listener {
  void Bind() { Hooks::Add("Text.Entered", "OnText"); }
  void OnText(uint c) { presses++; println("VERSION " + presses); }
}
void OnLoad() { Listener l; l.Bind(); println("probe loaded"); }
"""


def version(text, tag):
    return text.replace('"VERSION "', '"' + tag + ' "')


def main(binary, content):
    game = Game(binary, content, files={NAME: version(SCRIPT, "v1")})
    target = game.path(NAME)
    try:
        wid = game.window()
        game.wait_for(lambda: "probe loaded" in game.stdout(), "the script's OnLoad")
        game.type(wid, "0")
        game.wait_for(lambda: "v1 1\n" in game.stdout(), "the first version's hook")

        def saved(tag, count):
            game.wait_for(lambda: game.stdout().count(NAME + " was modified!") >= count,
                          f"the change report for {tag}")
            game.type(wid, "1")
            game.wait_for(lambda: f"{tag} {count + 1}\n" in game.stdout(),
                          f"{tag} running with the kept count")

        # In place, as most programs write.
        with open(target, "w") as f:
            f.write(version(SCRIPT, "v2"))
        saved("v2", 1)

        # A new file renamed over the old one.
        subprocess.run(["sed", "-i", "s/v2 /v3 /", target], check=True)
        saved("v3", 2)

        # vim's own way of writing.
        subprocess.run(["vim", "-es", "-u", "NONE", "-c", "%s/v3 /v4 /", "-c", "wq", target],
                       check=True, stdin=subprocess.DEVNULL)
        saved("v4", 3)

        # A compile error: the engine's messages, and the old code keeps running.
        with open(target, "w") as f:
            f.write(version(SCRIPT, "v5") + "\nthis is not a script;\n")
        game.wait_for(lambda: "Angelscript error (Game/Probe.as:" in game.stderr(),
                      "the compile error")
        game.type(wid, "0")
        game.wait_for(lambda: "v4 5\n" in game.stdout(), "the old code after a failed build")

        # The next good save reloads.
        with open(target, "w") as f:
            f.write(version(SCRIPT, "v6"))
        game.wait_for(lambda: game.stdout().count(NAME + " was modified!") >= 5, "the fix")
        game.type(wid, "1")
        game.wait_for(lambda: "v6 6\n" in game.stdout(), "the fixed version")

        assert "probe loaded" in game.stdout() and game.stdout().count("probe loaded") == 1
        game.close_window(wid)
        assert game.wait_exit() == 0
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
