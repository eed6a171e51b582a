"""Runs one end-to-end test on an X server of its own, so that the tests run side by
side: each finds only its own game's window by title, and none waits for another's.

    own_display.py TEST.py ARGS...

The server picks a free display number itself (-displayfd), which is race-free where
probing for a free number is not; it must not reset when its last client leaves, since
a game connecting during the reset fails to open its window. It dies with this process,
so a test stopped at its time limit leaves no server behind."""

import ctypes
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

SCREEN = "1280x1024x24"
START_TIMEOUT = 60  # seconds; a loaded machine may take a while to start a server
PR_SET_PDEATHSIG = 1


def die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def start_server(log):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN, "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
        preexec_fn=die_with_parent)
    os.close(write_end)
    # The number comes with a newline once the server takes connections.
    text = b""
    deadline = time.monotonic() + START_TIMEOUT
    while not text.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([read_end], [], [], left)[0]:
            break
        chunk = os.read(read_end, 32)
        if not chunk:
            break  # the server ended without a number
        text += chunk
    os.close(read_end)
    if not text.endswith(b"\n"):
        server.kill()
        server.wait()
        log.seek(0)
        raise SystemExit(f"own_display: Xvfb did not start:\n{log.read().decode(errors='replace')}")
    return server, ":" + text.decode().strip()


def main(argv):
    with tempfile.TemporaryFile() as log:
        server, name = start_server(log)
        try:
            env = dict(os.environ, DISPLAY=name)
            return subprocess.run([sys.executable, *argv], env=env,
                                  preexec_fn=die_with_parent).returncode
        finally:
            server.terminate()
            try:
                server.wait(10)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
