"""Playing "Keys" through the real window with real keys, the way a player without the
par solution does: drive to each wall, tap 0 to find the beat, turn, drive on. The key
rides along once taken, the door opens for it, the level ends and the next one loads.

The game is started at "Keys" rather than played through the eight levels before it:
its copy of the content has Keys.lvl as the level the game loads first, and the flow's
first level index set to Keys. A helper script in the copy prints where the robot comes
to rest, which the test waits for as a player watches the robot stop."""

import os
import shutil
import subprocess
import sys
import tempfile

from game_window import SHORT_BEAT, Game, move_to_origin, screenshot

KEYS_INDEX = 8  # Keys in the flow's level table
REST_WATCH = """
class RestWatch {
  bool moving = false;
  void Bind() { Hooks::Add("Tick", "OnTick"); }
  void OnTick(const Timespan&in) {
    const float speed = abs(Robot::Speed());
    if (speed > 0.3f) {
      moving = true;
    } else if (moving && speed < 0.01f) {
      moving = false;
      println("rest at " + Robot::CellX() + "," + Robot::CellY());
    }
  }
}
RestWatch@ watch;
void OnLoad() {
  @watch = RestWatch();
  watch.Bind();
}
"""


def start_at_keys(folder):
    shutil.copyfile(os.path.join(folder, "Keys.lvl"), os.path.join(folder, "Tutorial1.lvl"))
    flow = os.path.join(folder, "Game", "Flow.as")
    with open(flow) as f:
        text = f.read()
    assert "uint current = 0;" in text, "the flow's level index is not where the test looks"
    with open(flow, "w") as f:
        f.write(text.replace("uint current = 0;", f"uint current = {KEYS_INDEX};", 1))


def main(binary, content):
    game = Game(binary, content, files={"Game/RestWatch.as": REST_WATCH},
                prepare=start_at_keys, args=SHORT_BEAT)
    pictures = tempfile.mkdtemp(prefix="kestrunel-shots-")
    entered = [0]

    def command(bits, name):
        """Types a command and waits for the beat that reads it."""
        game.type(wid, bits)
        entered[0] += 1
        line = f"command {bits} {name} ({entered[0]} on Keys)\n"
        game.wait_for(lambda: line in game.stdout(), line.strip(), timeout=10)

    def rests_at(cell):
        game.wait_for(lambda: f"rest at {cell}\n" in game.stdout(), f"the robot at rest on {cell}",
                      timeout=20)

    def turn_and_go():
        # A 0 at rest changes nothing but shows the beat: the turn typed right after it
        # falls well inside the next beat, both of its keys on one beat.
        command("0", "STOP")
        command("10", "TURN_RIGHT")
        command("1", "FULL_FORWARD")

    try:
        wid = game.window()
        move_to_origin(wid)
        game.wait_for(lambda: "level Keys: Keys (14 x 5 cells of 32, par 4)" in game.stdout(),
                      "the Keys level")
        command("1", "FULL_FORWARD")
        rests_at("6,1")
        turn_and_go()
        rests_at("6,3")
        turn_and_go()
        game.wait_for(lambda: "key gold taken\n" in game.stdout(), "the key taken")
        rests_at("1,3")
        assert "door gold" not in game.stdout(), game.stdout()

        # The key rides along: gold drawn near the robot at the board's left end.
        shot = os.path.join(pictures, "carried.png")
        screenshot(wid, shot)
        gold = ink_gold(shot)
        assert gold > 30, f"no key beside the robot ({gold} gold pixels)"

        command("0", "STOP")
        command("11", "BACK_THAT_ASS_UP")
        game.wait_for(lambda: "door gold open\n" in game.stdout(), "the door opening", timeout=30)
        game.wait_for(lambda: "level Keys done: 9 commands, par 4\n" in game.stdout(),
                      "the end of Keys", timeout=30)
        game.wait_for(lambda: "level Shutters: Shutters" in game.stdout(), "the next level",
                      timeout=10)

        game.close_window(wid)
        status = game.wait_exit()
        assert status == 0, f"exit status {status}\n{game.stderr()}"
        assert game.error_lines() == [], game.error_lines()
    finally:
        game.cleanup()
        shutil.rmtree(pictures, ignore_errors=True)
    print("1 passed, 0 failed")


def ink_gold(path):
    """Gold pixels (the key's colour) in the board's left part, around the robot."""
    raw = subprocess.run(["convert", path, "-crop", "200x200+0+220", "+repage", "-depth", "8",
                          "rgb:-"], check=True, capture_output=True, timeout=30).stdout
    return sum(1 for i in range(0, len(raw) - 2, 3)
               if raw[i] > 220 and 170 < raw[i + 1] < 230 and raw[i + 2] < 100)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
