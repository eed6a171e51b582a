"""A game script that holds more than a million objects of one class (each also holding
the first, so that object's own count passes a million too) is reloaded with its state
kept, and the game then quits cleanly: the script library's reference counter once
stopped the program at a million."""

import sys

from game_window import Game

NAME = "Game/Large.as"
COUNT = 1000001
SCRIPT = """
const int kCount = %d;
class Node { Node@ next; Node@ first; }
Node@ head;
Node@ last;
int made = 0;
// Made over several frames: a single call may not run past its time budget.
class Builder {
  void Bind() { Hooks::Add("Update", "Step"); }
  void Step(const Timespan&in) {
    for (int i = 0; i < 20000 && made < kCount; i++) {
      Node n;
      if (head is null) @head = n; else @last.next = n;
      @n.first = head;
      @last = n;
      made++;
      if (made == kCount) println("built " + made);
    }
  }
}
Builder builder;
void OnLoad() { builder.Bind(); }
""" % COUNT
RELOAD = """
void OnReload() {
  bool kept = last !is null && last.next is null && last.first is head && head.first is head;
  println("reloaded " + made + (kept ? " kept" : " changed"));
}
"""


def main(binary, content):
    game = Game(binary, content, files={NAME: SCRIPT})
    try:
        wid = game.window()
        game.wait_for(lambda: f"built {COUNT}\n" in game.stdout(), "the state", timeout=100)
        with open(game.path(NAME), "w") as f:
            f.write(SCRIPT + RELOAD)
        game.wait_for(lambda: f"reloaded {COUNT} kept\n" in game.stdout(), "the reload",
                      timeout=100)
        game.close_window(wid)
        status = game.wait_exit(timeout=100)
        assert status == 0, f"exit status {status}\n{game.stderr()}"
        assert game.error_lines() == [], game.error_lines()
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
