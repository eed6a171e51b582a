#!/usr/bin/python3
"""Soak run of the real game: the binary in a copy of the content folder, in a window
of its own Xvfb, for SOAK_SECONDS (default 600) while it is typed at (random 0 and 1)
and one of its game scripts is saved every two seconds with a harmless change, in
place and by rename in turn. Passes when the game stays alive to the end, closes on
the window's delete message with status 0, writes no unexpected line to standard
error, reported every save, and its resident size stays flat after the first minute.

Usage: tools/soak.py BINARY CONTENT_DIR
"""

import os
import random
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol

TITLE = "Kestrunel #34"
# Printed by the graphics library when the X server's GL lacks swap control (Xvfb does).
ALLOWED_ERRORS = {"Setting vertical sync not supported"}
SAVE_EVERY = 2.0  # seconds
SAMPLE_EVERY = 5.0
WARM_UP = 60.0  # growth is counted from the first sample after this
RSS_LIMIT_MIB = 4.0
# Written only when the content has no game script, so that reloads still happen.
FALLBACK_SCRIPT = """int keys = 0;
class SoakListener {
  void Bind() { Hooks::Add("Text.Entered", "OnText"); }
  void OnText(uint c) { keys++; }
}
void OnLoad() { SoakListener l; l.Bind(); }
"""


def log(text):
    print("soak: " + text, flush=True)


def start_xvfb():
    """A private X server on a free display; returns (process, display name)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 30
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            server.kill()
            server.wait()
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def find_window(env, game, timeout=30):
    # No window manager, so no process ids on windows: the title finds it, and the
    # server is ours alone.
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if game.poll() is not None:
            return None
        r = subprocess.run(["xdotool", "search", "--name", "^" + re.escape(TITLE) + "$"],
                           capture_output=True, text=True, env=env, timeout=10)
        ids = r.stdout.split()
        if ids:
            return int(ids[0])
        time.sleep(0.1)
    return None


def close_window(display_name, wid):
    d = display.Display(display_name)
    win = d.create_resource_object("window", wid)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    ev = protocol.event.ClientMessage(window=win, client_type=protocols,
                                      data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    win.send_event(ev, event_mask=X.NoEventMask)
    d.sync()  # a round trip: the server has taken the request before we hang up
    d.close()


def resident_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


class Saver:
    """Saves the game scripts in turn, each as it was plus a counter comment."""

    def __init__(self, folder, names):
        self.folder = folder
        self.names = names
        self.texts = {}
        for name in names:
            with open(os.path.join(folder, name)) as f:
                self.texts[name] = f.read()
        self.count = 0
        self.in_place = 0
        self.renamed = 0
        self.per_name = {name: 0 for name in names}

    def save(self):
        name = self.names[self.count % len(self.names)]
        self.count += 1
        self.per_name[name] += 1
        text = self.texts[name].rstrip("\n") + f"\n// soak save {self.count}\n"
        path = os.path.join(self.folder, name)
        if self.count % 2:
            with open(path, "w") as f:
                f.write(text)
            self.in_place += 1
        else:
            with open(path + ".tmp", "w") as f:
                f.write(text)
            os.replace(path + ".tmp", path)
            self.renamed += 1


def main(binary, content):
    seconds = float(os.environ.get("SOAK_SECONDS", "600"))
    binary = os.path.abspath(binary)
    folder = tempfile.mkdtemp(prefix="kestrunel-soak-")
    shutil.copytree(content, folder, dirs_exist_ok=True)
    game_dir = os.path.join(folder, "Game")
    os.makedirs(game_dir, exist_ok=True)
    names = sorted("Game/" + n for n in os.listdir(game_dir) if n.endswith(".as"))
    if not names:
        names = ["Game/Soak.as"]
        with open(os.path.join(folder, names[0]), "w") as f:
            f.write(FALLBACK_SCRIPT)
        log("the content has no game script; saving Game/Soak.as instead")
    saver = Saver(folder, names)
    log(f"{seconds:.0f} s in {folder}, saving {', '.join(names)}")

    failures = []
    server, display_name = start_xvfb()
    env = dict(os.environ, DISPLAY=display_name, ALSOFT_DRIVERS="null")
    env.pop("ALSOFT_CONF", None)
    out = open(os.path.join(folder, "soak-stdout.txt"), "w+")
    err = open(os.path.join(folder, "soak-stderr.txt"), "w+")
    game = subprocess.Popen([binary], cwd=folder, stdout=out, stderr=err,
                            stdin=subprocess.DEVNULL, env=env)
    samples = []  # (seconds since the window appeared, MiB)
    keys = 0
    status = None
    try:
        wid = find_window(env, game)
        if wid is None:
            failures.append("no game window appeared")
        else:
            rng = random.Random(34)
            start = time.monotonic()
            next_save = start + SAVE_EVERY
            next_sample = start
            next_type = start + rng.uniform(0.2, 0.8)
            while True:
                now = time.monotonic()
                if game.poll() is not None:
                    failures.append(f"the game exited with {game.returncode} after "
                                    f"{now - start:.1f} s")
                    break
                if now - start >= seconds:
                    break
                if now >= next_sample:
                    mib = resident_mib(game.pid)
                    if mib is not None:
                        samples.append((now - start, mib))
                    next_sample += SAMPLE_EVERY
                if now >= next_save:
                    saver.save()
                    next_save += SAVE_EVERY
                if now >= next_type:
                    text = "".join(rng.choice("01") for _ in range(rng.randint(1, 3)))
                    try:
                        subprocess.run(["xdotool", "type", "--window", str(wid), text], env=env,
                                       timeout=10, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
                        keys += len(text)
                    except subprocess.TimeoutExpired:
                        failures.append("xdotool type hung for 10 s")
                        break
                    next_type = now + rng.uniform(0.2, 0.8)
                time.sleep(max(0.0, min(next_sample, next_save, next_type) - time.monotonic()))
            if game.poll() is None:
                mib = resident_mib(game.pid)
                if mib is not None:
                    samples.append((time.monotonic() - start, mib))
                # The last save gets the time to be seen before the window closes.
                time.sleep(0.5)
                close_window(display_name, wid)
                try:
                    status = game.wait(30)
                except subprocess.TimeoutExpired:
                    failures.append("the game did not exit within 30 s of the close message")
                if status is not None and status != 0:
                    failures.append(f"the game exited with status {status} on close")
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        server.terminate()
        try:
            server.wait(10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
        out.close()
        err.close()

    with open(out.name) as f:
        stdout = f.read()
    with open(err.name) as f:
        stderr = f.read()
    unexpected = [l for l in stderr.splitlines() if l.strip() and l not in ALLOWED_ERRORS]
    if unexpected:
        failures.append(f"{len(unexpected)} unexpected line(s) on standard error, first: "
                        f"{unexpected[0]!r}")
    reported = {name: stdout.count(name + " was modified!\n") for name in names}
    missed = {n: saver.per_name[n] - reported[n] for n in names if reported[n] < saver.per_name[n]}
    if missed:
        failures.append(f"saves not reported by the game: {missed}")

    log(f"{saver.count} saves ({saver.in_place} in place, {saver.renamed} renamed), "
        f"{sum(reported.values())} reported as modified, {keys} keys typed")
    if samples:
        warm = next(((t, m) for t, m in samples if t >= min(WARM_UP, seconds / 2)), samples[-1])
        later = [m for t, m in samples if t >= warm[0]]
        growth = max(later) - warm[1]
        log(f"resident MiB over {len(samples)} samples: first {samples[0][1]:.1f}, "
            f"at {warm[0]:.0f} s {warm[1]:.1f}, last {samples[-1][1]:.1f}, "
            f"min {min(m for _, m in samples):.1f}, max {max(m for _, m in samples):.1f}; "
            f"growth after {warm[0]:.0f} s {growth:+.2f} (limit {RSS_LIMIT_MIB:.0f})")
        minutes = [f"{m:.1f}" for t, m in samples if int(t) % 60 < SAMPLE_EVERY]
        log("resident MiB each minute: " + " ".join(minutes))
        if growth > RSS_LIMIT_MIB:
            failures.append(f"resident size grew by {growth:.2f} MiB after {warm[0]:.0f} s")
    else:
        failures.append("no resident size sample was taken")
    log(f"exit status {status}; standard error: "
        f"{len(unexpected)} unexpected line(s)")
    for failure in failures:
        log("FAIL: " + failure)
    if failures:
        for line in unexpected[:20]:
            log("stderr: " + line)
        log(f"FAIL (the run's folder stays for a look: {folder})")
        return 1
    shutil.rmtree(folder, ignore_errors=True)
    log("PASS")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
