"""A game script whose "Update" hook raises on every frame: the error panel shows over the
bottom of the window while the game goes on taking input, F1 hides and shows it, and it
goes once the fixed file is saved. With --no-error-panel it never shows; the command line
refuses what it does not know."""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from game_window import Game, move_to_origin, screenshot

NAME = "Game/Faulty.as"
FAULTY = """
class Victim { int n; }
class Faulty {
  void Bind() { Hooks::Add("Update", "OnUpdate"); }
  void OnUpdate(const Timespan&in) {
    Victim@ v;
    v.n = 1;
  }
}
void OnLoad() { Faulty f; f.Bind(); println("faulty bound"); }
"""
FIXED = FAULTY.replace("Victim@ v;", "Victim v;")
FAULT_LINE = FAULTY.splitlines().index("    v.n = 1;") + 1

WIDTH, HEIGHT = 800, 600
# The panel's opaque strip down its left edge (app/ErrorPanel.cpp).
ACCENT = (225, 72, 60)
STRIP = 4


def accent_rows(path):
    """The rows of the window whose left edge has the panel's strip."""
    raw = subprocess.run(["convert", path, "-crop", f"{STRIP}x{HEIGHT}+0+0", "+repage",
                          "-depth", "8", "rgb:-"], check=True, capture_output=True,
                         timeout=30).stdout
    rows = []
    for y in range(len(raw) // (3 * STRIP)):
        pixel = raw[3 * STRIP * y + 3:3 * STRIP * y + 6]  # the second column
        if all(abs(pixel[i] - ACCENT[i]) <= 6 for i in range(3)):
            rows.append(y)
    return rows


def exception_line(game):
    return re.search(r"^Script exception \(" + re.escape(NAME) + r":(\d+):(\d+)\): "
                     r"Null pointer access$", game.stderr(), re.M)


def repeated(game):
    return re.search(r"^Script exception \(" + re.escape(NAME) + r":\d+:\d+\): Null pointer "
                     r"access repeated \d+ times", game.stderr(), re.M)


def with_panel(binary, content, pictures):
    game = Game(binary, content, files={NAME: FAULTY})
    shot = os.path.join(pictures, "panel.png")
    try:
        wid = game.window()
        move_to_origin(wid)
        game.wait_for(lambda: "faulty bound" in game.stdout(), "the script's OnLoad")
        found = game.wait_for(lambda: exception_line(game), "the exception on standard error")
        assert int(found.group(1)) == FAULT_LINE, found.group(0)

        def panel_rows():
            screenshot(wid, shot)
            return accent_rows(shot)
        rows = game.wait_for(panel_rows, "the error panel on screen", timeout=10)
        # At the bottom, leaving the board above it.
        assert rows[-1] == HEIGHT - 1 and rows[0] >= HEIGHT * 0.6, (rows[0], rows[-1])
        assert len(rows) == rows[-1] - rows[0] + 1, "the strip has gaps"

        # Typing still reaches the game beneath it.
        game.wait_for(lambda: "level Tutorial1: Forward" in game.stdout(), "the first level")
        game.type(wid, "1")
        game.wait_for(lambda: "command 1 FULL_FORWARD (1 on Tutorial1)\n" in game.stdout(),
                      "the command typed under the panel")

        # F1 hides it and shows it again.
        subprocess.run(["xdotool", "key", "--window", str(wid), "F1"], check=True)
        game.wait_for(lambda: not panel_rows(), "the panel hidden by F1", timeout=10)
        subprocess.run(["xdotool", "key", "--window", str(wid), "F1"], check=True)
        game.wait_for(panel_rows, "the panel shown again by F1", timeout=10)

        # The fixed file builds, and its faults go with the panel.
        with open(game.path(NAME), "w") as f:
            f.write(FIXED)
        game.wait_for(lambda: NAME + " was modified!" in game.stdout(), "the fix")
        game.wait_for(lambda: not panel_rows(), "the panel gone after the fix", timeout=10)

        game.close_window(wid)
        status = game.wait_exit()
        assert status == 0, f"exit status {status}\n{game.stderr()}"
    finally:
        game.cleanup()


def without_panel(binary, content, pictures):
    wrapper = os.path.join(pictures, "no-panel.sh")
    with open(wrapper, "w") as f:
        f.write(f'#!/bin/sh\nexec "{binary}" --no-error-panel "$@"\n')
    os.chmod(wrapper, 0o755)
    game = Game(wrapper, content, files={NAME: FAULTY})
    shot = os.path.join(pictures, "no-panel.png")
    try:
        wid = game.window()
        move_to_origin(wid)
        game.wait_for(lambda: exception_line(game), "the exception on standard error")
        # A summary of repeats comes seconds later: many frames were drawn with the fault.
        game.wait_for(lambda: repeated(game), "the summary of repeats", timeout=30)
        screenshot(wid, shot)
        assert accent_rows(shot) == [], "a panel although turned off"
        game.close_window(wid)
        status = game.wait_exit()
        assert status == 0, f"exit status {status}\n{game.stderr()}"
    finally:
        game.cleanup()


def command_line(binary):
    usage = "usage: kestrunel [--no-error-panel] [--fps N] [--check [DIR]] [--api] [--api-docs] [--help]"
    # Without a display: neither gets as far as opening the window.
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    helped = subprocess.run([binary, "--help"], capture_output=True, text=True, timeout=30,
                            env=env)
    assert helped.returncode == 0 and helped.stderr == "", helped
    assert helped.stdout.splitlines()[0] == usage, helped.stdout
    for args in (["--bogus"], ["--no-error-panel", "extra"], ["-h"]):
        refused = subprocess.run([binary] + args, capture_output=True, text=True, timeout=30,
                                 env=env)
        assert refused.returncode == 2, (args, refused)
        assert refused.stdout == "" and refused.stderr == usage + "\n", (args, refused)
    # The beat option is for tests: not shown to players, and strict about its value.
    assert "beat" not in helped.stdout, helped.stdout
    for value in ([], ["0"], ["0.01"], ["11"], ["nan"], ["-1"], [".5"], ["0.5s"], ["5e-1"],
                  ["0x1"]):
        refused = subprocess.run([binary, "--beat-seconds", *value], capture_output=True,
                                 text=True, timeout=30, env=env)
        assert refused.returncode == 2, (value, refused)
        lines = refused.stderr.splitlines()
        assert lines[0].startswith("kestrunel: --beat-seconds (for tests) takes seconds from"
                                   " 0.05 to 10") and lines[1:] == [usage], (value, refused)


def main(binary, content):
    command_line(binary)
    # Outside the game's folder, whose changes the game reports.
    pictures = tempfile.mkdtemp(prefix="kestrunel-panel-")
    try:
        with_panel(binary, content, pictures)
        without_panel(binary, content, pictures)
    finally:
        shutil.rmtree(pictures, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
