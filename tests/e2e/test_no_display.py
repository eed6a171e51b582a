"""Without an X server to open the window on, the game ends at once with one clear error
line and a failure status, instead of an abort from the window library."""

import os
import subprocess
import sys


def main(binary, content):
    for display in (None, ":987"):  # unset, and a server that is not there
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        if display:
            env["DISPLAY"] = display
        run = subprocess.run([binary], cwd=content, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=30)
        assert run.returncode == 1, f"DISPLAY={display}: status {run.returncode}\n{run.stderr}"
        assert run.stderr.splitlines() == [
            "kestrunel: cannot open the X display: is DISPLAY set to a running X server?"
        ], run.stderr
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
