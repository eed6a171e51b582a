"""A key typed behind a flood of mouse motion reaches the game at once: every frame takes
every event that is waiting. At 30 frames a second a game that took one event a frame
would see the key only after the 3000 moves ahead of it, some 100 s later."""

import sys

from Xlib import X, display
from Xlib.ext import xtest

from game_window import Game, move_to_origin

MOVES = 3000

COUNTER = """
class MoveCount {
  int moves = 0;
  void Bind() { Hooks::Add("Mouse.Moved", "Moved"); Hooks::Add("Text.Entered", "Typed"); }
  void Moved(const sf::Vec2&in) { moves++; }
  void Typed(uint c) { println("typed " + c + " after " + moves + " moves"); }
}
MoveCount counter;
void OnLoad() { counter.Bind(); }
"""


def flood(moves):
    """Moves the pointer back and forth inside the window; when this returns the server
    has made every motion event."""
    d = display.Display()
    for i in range(moves):
        xtest.fake_input(d, X.MotionNotify, x=200 + (i % 2) * 40, y=200 + (i % 3) * 20)
        if i % 500 == 499:
            d.sync()
    d.sync()
    d.close()


def main(binary, content):
    game = Game(binary, content, args=["--fps", "30"], files={"Game/MoveCount.as": COUNTER})
    try:
        wid = game.window()
        move_to_origin(wid)
        game.wait_for(lambda: "level Tutorial1: Forward" in game.stdout(), "the first level")
        flood(MOVES)
        game.type(wid, "1")
        # The moves went before the key, in order: the hook has seen them all by then.
        line = game.wait_for(
            lambda: next((l for l in game.stdout().splitlines() if l.startswith("typed 49 ")),
                         None),
            "the key typed behind the moves", timeout=10)
        seen = int(line.split()[3])
        assert seen >= MOVES * 2 // 3, line
        game.close_cleanly(wid)
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
