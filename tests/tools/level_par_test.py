"""The search of tools/level_par.py: it honours what a door needs, and for each level
with mechanisms it finds no solution shorter than the shipped one, so that level's par
is the least the search knows."""

import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools"))
import level_par  # noqa: E402

# The levels whose par the search checks: those placing the mechanisms of mechanisms.as.
LEVELS = ["Keys", "Shutters", "Switches", "Guard", "Crossing", "NightWatch"]


def solution_commands(name):
    with open(os.path.join(ROOT, "content", "levels", name + ".solution")) as f:
        text = "\n".join(line.split("#")[0] for line in f)
    return sum(1 for token in text.split() if re.fullmatch(r"[01]+", token))


def main():
    passed = failed = 0

    def check(ok, what):
        nonlocal passed, failed
        if ok:
            passed += 1
        else:
            failed += 1
            print("FAILED:", what)

    # Driving east passes the door before its key: only a way back through it opens it.
    door_first = level_par.Level("""board
#######
#R....#
#######
end
entity script mechanisms.as class Door at 3 1 data "gold"
entity script mechanisms.as class Key at 5 1 data "gold"
""")
    cost, beats = level_par.search(door_first)
    check(cost == 2 and beats[0] == "1" and "11" in beats, f"door before key: {cost} {beats}")

    for name in LEVELS:
        with open(os.path.join(ROOT, "content", "levels", name + ".txt")) as f:
            cost, beats = level_par.search(level_par.Level(f.read()))
        shipped = solution_commands(name)
        check(cost == shipped, f"{name}: the search finds {cost} commands ({' '.join(beats)}), "
                               f"the shipped solution uses {shipped}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
