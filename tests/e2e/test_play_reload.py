"""The game's own flow script, edited while the game runs, is rebuilt with its state
kept: saved in place, by rename (sed -i) and with vim, each new text is printed with the
level's command count going on from where it was. A compile error is reported on
standard error and the old code keeps running; closing ends the game with status 0."""

import subprocess
import sys

from game_window import SHORT_BEAT, Game

NAME = "Game/Flow.as"


def main(binary, content):
    game = Game(binary, content, args=SHORT_BEAT)
    target = game.path(NAME)
    try:
        wid = game.window()
        game.wait_for(lambda: "level Tutorial1: Forward" in game.stdout(), "the first level")

        # STOP keeps the robot where it is, so the level does not end meanwhile.
        def stop(word, count):
            game.type(wid, "0")
            line = f"{word} 0 STOP ({count} on Tutorial1)\n"
            game.wait_for(lambda: line in game.stdout(), repr(line))

        stop("command", 1)

        def reloaded(times, count):
            line = f"game/flow.as reloaded: level 1, {count} command"
            game.wait_for(lambda: game.stdout().count("game/flow.as reloaded") >= times and
                          line in game.stdout(), f"reload {times}")

        with open(target) as f:
            original = f.read()
        assert original.count('"command "') == 1, "the command line's text has moved"

        # In place, as most programs write.
        with open(target, "w") as f:
            f.write(original.replace('"command "', '"cmd-v2 "'))
        reloaded(1, 1)
        stop("cmd-v2", 2)

        # A new file renamed over the old one.
        subprocess.run(["sed", "-i", 's/"cmd-v2 "/"cmd-v3 "/', target], check=True)
        reloaded(2, 2)
        stop("cmd-v3", 3)

        # vim's own way of writing.
        subprocess.run(["vim", "-es", "-u", "NONE", "-c", '%s/"cmd-v3 "/"cmd-v4 "/', "-c", "wq",
                        target], check=True, stdin=subprocess.DEVNULL)
        reloaded(3, 3)
        stop("cmd-v4", 4)

        # A compile error: the engine's message, and the old code goes on.
        with open(target, "a") as f:
            f.write("\nthis is not a script;\n")
        game.wait_for(lambda: "Angelscript error (Game/Flow.as:" in game.stderr(),
                      "the compile error")
        stop("cmd-v4", 5)
        assert game.stdout().count("game/flow.as reloaded") == 3

        game.close_window(wid)
        status = game.wait_exit()
        assert status == 0, f"exit status {status}\n{game.stderr()}"
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
