"""A thousand files written under the working directory at once, while the game is
stopped, so that the change records outgrow the system's queue and the ones in between
are lost: the game goes on answering input, and a script saved after the flood is still
seen and reloaded with its state."""

import os
import signal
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
FILES = 1000


def version(tag):
    return SCRIPT.replace('"VERSION "', '"' + tag + ' "')


def queue_limit():
    with open("/proc/sys/fs/inotify/max_queued_events") as f:
        return int(f.read())


def flood(game, rounds):
    """Writes every file once per round; a round never repeats the record just before
    it, which the system would merge."""
    for r in range(rounds):
        for i in range(FILES):
            name = "flood.txt" if i == 0 else f"flood/{i:04}.txt"
            with open(game.path(name), "w") as f:
                f.write(f"round {r}\n")


def main(binary, content):
    game = Game(binary, content, files={NAME: version("v1")})
    try:
        wid = game.window()
        game.wait_for(lambda: "probe loaded" in game.stdout(), "the script's OnLoad")
        game.type(wid, "0")
        game.wait_for(lambda: "v1 1\n" in game.stdout(), "the first version's hook")

        # The folder is made while the game runs, so that its watch is in place: the game
        # reports its first file once it watches it.
        os.makedirs(game.path("flood"))
        with open(game.path("flood/ready.txt"), "w") as f:
            f.write("ready\n")
        game.wait_for(lambda: "flood/ready.txt was modified!" in game.stdout(),
                      "the new folder's watch")

        # Stopped, the game reads nothing: a record per write piles up in the queue.
        rounds = queue_limit() // FILES + 2
        game.proc.send_signal(signal.SIGSTOP)
        try:
            flood(game, rounds)
        finally:
            game.proc.send_signal(signal.SIGCONT)

        game.type(wid, "1")
        game.wait_for(lambda: "v1 2\n" in game.stdout(), "input after the flood")

        with open(game.path(NAME), "w") as f:
            f.write(version("v2"))
        game.wait_for(lambda: NAME + " was modified!" in game.stdout(),
                      "the script's change after the flood", timeout=90)
        game.type(wid, "0")
        game.wait_for(lambda: "v2 3\n" in game.stdout(), "v2 running with the kept count")

        # Every path queued before the script's has been handed out by now; a file of the
        # flood written again is reported again.
        before = game.stdout().count("flood/0001.txt was modified!")
        with open(game.path("flood/0001.txt"), "w") as f:
            f.write("after\n")
        game.wait_for(lambda: game.stdout().count("flood/0001.txt was modified!") > before,
                      "a flood file written again")

        assert game.stdout().count("probe loaded") == 1
        game.close_window(wid)
        assert game.wait_exit() == 0
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
