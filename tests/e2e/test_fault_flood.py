"""A game script whose 100 objects each raise a new message on every frame, and one that
raises a message of a megabyte: the game's memory stays flat while the faults pour in,
each is written once and the long one cut on standard error, the panel keeps to the
bottom of the window, and typed commands still reach the game."""

import os
import re
import shutil
import sys
import tempfile

from game_window import Game, move_to_origin, screenshot
from test_error_panel import HEIGHT, accent_rows

NAME = "Game/Flood.as"
FLOOD = """
class Mover {
  int id;
  int step = 0;
  Mover(int i) { id = i; }
  void Bind() { Hooks::Add("Update", "OnUpdate"); }
  void OnUpdate(const Timespan&in) {
    step++;
    // A method that is not there: raises, naming it.
    Hooks::Add("Update", "mover" + id + "step" + step);
  }
}
class Wordy {
  string word = "w";
  void Bind() {
    for (int i = 0; i < 20; i++) word += word;
    Hooks::Add("Update", "OnUpdate");
  }
  void OnUpdate(const Timespan&in) { Hooks::Add("Update", word); }
}
array<Mover@> movers;
Wordy wordy;
void OnLoad() {
  for (int i = 0; i < 100; i++) { Mover m(i); m.Bind(); movers.insertLast(m); }
  wordy.Bind();
  println("flood bound");
}
"""
MOVER = re.compile(r"^Script exception \(Game/Flood\.as:\d+:\d+\): No method 'mover\d+step\d+' "
                   r"in class 'Mover'$", re.M)
# Before the flood has settled, and after it has gone on for many times as long (fewer
# under the sanitizer, which runs the game several times slower).
SANITIZED = "ASAN_OPTIONS" in os.environ
SETTLED, LATER = 5000, 60000 if SANITIZED else 150000


def resident(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no VmRSS")


def movers(game):
    return game.stderr().count("' in class 'Mover'\n")


def flood(binary, content, pictures):
    if SANITIZED:
        # The sanitizer holds freed blocks back (256 MiB by default), which would read as
        # growth; with a small hold what stays is what the game keeps.
        os.environ["ASAN_OPTIONS"] += ":quarantine_size_mb=1:thread_local_quarantine_size_kb=64"
    game = Game(binary, content, files={NAME: FLOOD})
    shot = os.path.join(pictures, "flood.png")
    try:
        wid = game.window()
        move_to_origin(wid)
        game.wait_for(lambda: "flood bound" in game.stdout(), "the script's OnLoad")
        game.wait_for(lambda: movers(game) >= SETTLED, f"{SETTLED} faults", timeout=60)
        before = resident(game.proc.pid)
        game.wait_for(lambda: movers(game) >= LATER, f"{LATER} faults", timeout=90)
        after = resident(game.proc.pid)
        # A few MiB of slack for the allocator's caches; more for the sanitizer's.
        limit = (16 if SANITIZED else 8) << 20
        assert after - before <= limit, f"resident size {before >> 20} MiB to {after >> 20} MiB"

        err = game.stderr()
        assert len(MOVER.findall(err)) >= LATER, "the faults written otherwise than expected"
        # Each new message written once; the long one once and cut to a few kilobytes.
        lines = err.splitlines()
        longest = max(len(l.encode()) for l in lines)
        assert longest <= 4096 + 128, f"a line of {longest} bytes on standard error"
        wordy = [l for l in lines if l.startswith("Script exception") and "No method 'www" in l
                 and not re.search(r" repeated \d+ times in the last \d+ s$", l)]
        assert len(wordy) == 1, len(wordy)
        assert re.search(r"\u2026 \(\d+ more bytes\)$", wordy[0]), wordy[0][-60:]
        steps = re.findall(r"'mover7step(\d+)'", err)
        assert len(steps) == len(set(steps)), "a message written twice"

        # The panel at the bottom, as with one fault.
        screenshot(wid, shot)
        rows = accent_rows(shot)
        assert rows and rows[-1] == HEIGHT - 1 and rows[0] >= HEIGHT * 0.6, rows[:1] + rows[-1:]

        game.wait_for(lambda: "level Tutorial1: Forward" in game.stdout(), "the first level")
        game.type(wid, "1")
        game.wait_for(lambda: "command 1 FULL_FORWARD (1 on Tutorial1)\n" in game.stdout(),
                      "the command typed during the flood")
        game.close_window(wid)
        status = game.wait_exit()
        assert status == 0, f"exit status {status}\n{game.stderr()[-2000:]}"
    finally:
        game.cleanup()


def main(binary, content):
    pictures = tempfile.mkdtemp(prefix="kestrunel-flood-")
    try:
        flood(binary, content, pictures)
    finally:
        shutil.rmtree(pictures, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
