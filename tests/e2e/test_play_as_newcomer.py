"""Played as a newcomer plays, with real keys at human speed: a slip on the first level
recovered with Backspace (the count starts again), Escape pausing and resuming, two-key
commands typed across the beat kept whole, and keys typed while a won level spins away
ignored and said so, not charged to it. Bad --fps values are refused with status 2; a
cap plays, and so does an unpaced loop (--fps 0); the rest plays paced as by default."""

import subprocess
import sys

from game_window import Game

TRIES = 12  # two-key commands at 150 ms between the keys, at whatever phase of the beat


def key(wid, name):
    subprocess.run(["xdotool", "key", "--window", str(wid), name], check=True)


def type_slowly(wid, text, delay_ms):
    subprocess.run(["xdotool", "type", "--delay", str(delay_ms), "--window", str(wid), text],
                   check=True)


def commands(game):
    return [l for l in game.stdout().splitlines() if l.startswith("command ")]


def main(binary, content):
    for bad in (["--fps"], ["--fps", "abc"], ["--fps", "-5"], ["--fps", "1001"],
                ["--fps", "99999"]):
        refused = subprocess.run([binary] + bad, capture_output=True, text=True, timeout=30,
                                 cwd=content)
        assert refused.returncode == 2, (bad, refused)
        assert "--fps takes a whole number" in refused.stderr, (bad, refused.stderr)

    # Capped, or unpaced, the game plays as ever.
    for fps in ("30", "0"):
        capped = Game(binary, content, args=["--fps", fps])
        try:
            wid = capped.window()
            capped.wait_for(lambda: "level Tutorial1: Forward" in capped.stdout(),
                            "the first level")
            capped.type(wid, "1")
            capped.wait_for(lambda: "command 1 FULL_FORWARD (1 on Tutorial1)" in capped.stdout(),
                            f"a command at --fps {fps}")
            capped.close_cleanly(wid)
        finally:
            capped.cleanup()

    game = Game(binary, content)
    try:
        wid = game.window()
        game.wait_for(lambda: "level Tutorial1: Forward" in game.stdout(), "the first level")

        # A slip: a turn into the wall. Backspace starts the level again from zero.
        game.type(wid, "10")
        game.wait_for(lambda: "command 10 TURN_RIGHT (1 on Tutorial1)" in game.stdout(),
                      "the slip")
        key(wid, "BackSpace")
        game.wait_for(lambda: "level Tutorial1 restarted" in game.stdout(), "the restart")

        # Escape pauses: typing does nothing until Escape again resumes.
        key(wid, "Escape")
        game.wait_for(lambda: "paused" in game.stdout().splitlines(), "the pause")
        game.type(wid, "1")
        key(wid, "Escape")
        game.wait_for(lambda: "resumed" in game.stdout().splitlines(), "the resume")
        assert "(2 on Tutorial1)" not in game.stdout(), game.stdout()

        game.type(wid, "1")
        game.wait_for(lambda: "command 1 FULL_FORWARD (1 on Tutorial1)" in game.stdout(),
                      "the first command after the restart")

        # Won: the view spins away for 2.5 s. A key now is ignored, with a word.
        game.wait_for(lambda: "goals reached: the level is won" in game.stdout(), "the goal", timeout=60)
        game.type(wid, "1")
        game.wait_for(lambda: "keys ignored: the level is won" in game.stdout(), "the cue")
        game.wait_for(lambda: "level Tutorial1 done: 1 command, par 1" in game.stdout(),
                      "the end of Tutorial1", timeout=30)
        game.wait_for(lambda: "level Tutorial2: Turning" in game.stdout(), "Tutorial2")
        assert "(2 on Tutorial1)" not in game.stdout(), game.stdout()

        # At rest the robot turns in place: type "10" again and again, 150 ms between the
        # keys, whenever the last one has become its command. Some tries straddle a beat.
        before = len(commands(game))
        for i in range(TRIES):
            type_slowly(wid, "10", 150)
            game.wait_for(lambda: len(commands(game)) > before + i, f"try {i + 1}")
        tries = commands(game)[before:]
        assert all(" 10 TURN_RIGHT " in c for c in tries), "\n".join(tries)
        assert len(tries) == TRIES, "\n".join(tries)

        game.close_cleanly(wid)
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
