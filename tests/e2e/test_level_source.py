"""A level source saved while the game runs is built into its level, as the level tool
builds it, and the level in play loads again; so does a save of a file it embeds. A
source with a fault is reported with its file and line, and the level stays."""

import os
import subprocess
import sys
import tempfile

from game_window import Game

SOURCE = """script probe.as
robot heading east
board
#######
#R...G#
#######
end
embed probe.as from probe.as
"""
BROKEN = SOURCE.replace("#######\nend", "###\nend")
FAULT = "levels/Tutorial1.txt:6: board row is 3 cells long; the first row is 7"


def probe(tag):
    return ('void OnLoad() { println("probe %s load"); }\n'
            'void OnReload() { println("probe %s reload"); }\n') % (tag, tag)


def write(game, name, text):
    with open(game.path(name), "w") as f:
        f.write(text)


def main(binary, content):
    game = Game(binary, content, files={"levels/Tutorial1.txt": SOURCE,
                                        "levels/probe.as": probe("v1")})
    def reloads():
        return game.stdout().count("Tutorial1.lvl was modified!")

    try:
        wid = game.window()
        game.wait_for(lambda: "Application started in " in game.stdout(), "the start line")

        write(game, "levels/Tutorial1.txt", SOURCE)
        game.wait_for(lambda: "probe v1 load" in game.stdout(), "the rebuilt level's script")

        write(game, "levels/probe.as", probe("v2"))
        game.wait_for(lambda: "probe v2 reload" in game.stdout(), "the embedded file's save")

        write(game, "levels/Tutorial1.txt", BROKEN)
        game.wait_for(lambda: FAULT in game.stderr(), "the source's fault")
        # Still known as embedded by the broken source: its save builds it, and fails.
        write(game, "levels/probe.as", probe("v3"))
        game.wait_for(lambda: game.stderr().count(FAULT) == 2, "the fault again")

        write(game, "levels/Tutorial1.txt", SOURCE)
        game.wait_for(lambda: "probe v3 reload" in game.stdout(), "the fixed source")
        assert reloads() == 3, game.stdout()
        assert game.stderr().count(FAULT) == 2, game.stderr()

        tool = os.path.join(os.path.dirname(binary), "lvltool")
        with tempfile.TemporaryDirectory() as out:
            built = os.path.join(out, "Tutorial1.lvl")
            subprocess.run([tool, "build", game.path("levels/Tutorial1.txt"), "-o", built],
                           check=True)
            with open(built, "rb") as a, open(game.path("Tutorial1.lvl"), "rb") as b:
                assert a.read() == b.read(), "the game's build differs from the tool's"

        game.close_window(wid)
        assert game.wait_exit() == 0
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
