"""Drives the real game binary in a real X window: start it in a copy of the
content folder, find its window, read its output, close it as a user does."""

import os
import re
import shutil
import subprocess
import tempfile
import time

from Xlib import X, display, protocol

TITLE = "Kestrunel #34"
# Printed by the graphics library when the X server's GL lacks swap control (Xvfb does).
PLATFORM_LINES = {"Setting vertical sync not supported"}
# Half a second from beat to beat (the option is for tests): a play test whose point is not
# the one-second timing waits less for each command it types.
SHORT_BEAT = ("--beat-seconds", "0.5")


class Game:
    def __init__(self, binary, content, remove=(), files=None, prepare=None, data=None,
                 args=()):
        self.dir = tempfile.mkdtemp(prefix="kestrunel-e2e-")
        # The saved-data folder: a fresh one unless the test shares one between runs.
        self.own_data = data is None
        self.data = tempfile.mkdtemp(prefix="kestrunel-e2e-data-") if data is None else data
        shutil.copytree(content, self.dir, dirs_exist_ok=True)
        for name in remove:
            os.remove(os.path.join(self.dir, name))
        for name, text in (files or {}).items():
            os.makedirs(os.path.dirname(os.path.join(self.dir, name)), exist_ok=True)
            with open(os.path.join(self.dir, name), "w") as f:
                f.write(text)
        if prepare:
            prepare(self.dir)  # last changes to the folder before the game starts in it
        self.out = open(os.path.join(self.dir, "stdout.txt"), "w+")
        self.err = open(os.path.join(self.dir, "stderr.txt"), "w+")
        env = dict(os.environ, KESTRUNEL_DATA_DIR=self.data)
        self.proc = subprocess.Popen([binary, *args], cwd=self.dir, stdout=self.out, stderr=self.err,
                                     stdin=subprocess.DEVNULL, env=env)

    def stdout(self):
        with open(self.out.name) as f:
            return f.read()

    def stderr(self):
        with open(self.err.name) as f:
            return f.read()

    def error_lines(self):
        """Standard error without blank lines and the platform's own notices."""
        return [l for l in self.stderr().splitlines() if l.strip() and l not in PLATFORM_LINES]

    def wait_for(self, predicate, what, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = predicate()
            if value:
                return value
            if self.proc.poll() is not None:
                value = predicate()
                if value:
                    return value
                raise AssertionError(f"game exited ({self.proc.returncode}) before {what}:\n"
                                     f"{self.stdout()}\n{self.stderr()}")
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}:\n{self.stdout()}\n{self.stderr()}")

    def window(self, timeout=30):
        # Without a window manager no process id is attached to windows, so the
        # title is what finds it; each test has a display of its own (own_display.py).
        def find():
            r = subprocess.run(["xdotool", "search", "--name",
                                "^" + re.escape(TITLE) + "$"], capture_output=True, text=True)
            ids = r.stdout.split()
            return int(ids[0]) if ids else None
        return self.wait_for(find, "the game window", timeout)

    def type(self, wid, text):
        # All keys at once, as one command is typed: with xdotool's default pause between
        # keys, a busy X server can hand the game the second key long after the first.
        subprocess.run(["xdotool", "type", "--delay", "0", "--window", str(wid), text],
                       check=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def close_window(self, wid):
        d = display.Display()
        win = d.create_resource_object("window", wid)
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        ev = protocol.event.ClientMessage(window=win, client_type=protocols,
                                          data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        win.send_event(ev, event_mask=X.NoEventMask)
        d.sync()  # a round trip: the server has taken the request before we hang up
        d.close()

    def wait_exit(self, timeout=30):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise AssertionError(f"game in {self.dir} did not exit:\n" + self.stdout() + self.stderr())

    def close_cleanly(self, wid):
        """Closes the window as a user does; the game must end with status 0 and nothing
        on standard error but the platform's notices."""
        self.close_window(wid)
        status = self.wait_exit()
        assert status == 0, f"exit status {status}\n{self.stderr()}"
        assert self.error_lines() == [], self.error_lines()

    def cleanup(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.out.close()
        self.err.close()
        shutil.rmtree(self.dir, ignore_errors=True)
        if self.own_data:
            shutil.rmtree(self.data, ignore_errors=True)


def move_to_origin(wid):
    """Puts the window at the screen's top left corner, so that all of it is on a
    screen at least as large (under Xvfb without a window manager the graphics library
    may place it partly off screen, where a screenshot reads nothing)."""
    subprocess.run(["xdotool", "windowmove", "--sync", str(wid), "0", "0"], check=True,
                   capture_output=True, timeout=10)


def screenshot(wid, path):
    """Saves the window's pixels as a PNG, without metadata."""
    subprocess.run(["import", "-window", str(wid), "-strip", path], check=True, timeout=30)


def ink(path, x, y, w, h, level=150):
    """The number of pixels of the rectangle whose brightest channel is above `level`:
    how much text or drawing there is in it."""
    raw = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8",
                          "rgb:-"], check=True, capture_output=True, timeout=30).stdout
    return sum(1 for i in range(0, len(raw) - 2, 3) if max(raw[i], raw[i + 1], raw[i + 2]) > level)


def geometry(wid):
    r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(wid)],
                       capture_output=True, text=True, check=True)
    values = dict(line.split("=", 1) for line in r.stdout.split())
    return int(values["WIDTH"]), int(values["HEIGHT"])
