"""A game script that raises in its "OnLoad" and in every hook it binds, asks for levels
that are missing or no levels at all, and prints an object whose ToString raises: the
game keeps answering input, plays the first level to its end, loads the next, and a
good save of the script reloads it with the counts it kept."""

import sys

from game_window import Game

NAME = "Game/Hostile.as"
COMMON = """
class Victim { int n; }
int Down(int n) { return Down(n + 1) + 1; }
// How often each hook ran, and how often code after a fault ran (never, while hostile).
int ticks = 0, updates = 0, draws = 0, uis = 0, texts = 0, keys = 0, commands = 0, ends = 0;
int reached = 0;
"""
HOSTILE = COMMON + """
class Shown { string ToString() const { array<int> a; a[5] = 1; reached++; return "x"; } }
class Hostile {
  void Bind() {
    Hooks::Add("Tick", "OnTick");
    Hooks::Add("Update", "OnUpdate");
    Hooks::Add("Draw", "OnDraw");
    Hooks::Add("DrawUI", "OnDrawUI");
    Hooks::Add("Text.Entered", "OnText");
    Hooks::Add("Keyboard.Key", "OnKey");
    Hooks::Add("OnCommand", "OnCommand");
    Hooks::Add("OnLevelEnd", "OnLevelEnd");
  }
  void OnTick(const Timespan&in) { ticks++; Victim@ v; v.n = 1; reached++; }
  void OnUpdate(const Timespan&in) { updates++; array<int> a(3); a[3] = 1; reached++; }
  void OnDraw(sf::Renderer@ r) { draws++; int z = 0; z = 1 / z; reached++; }
  void OnDrawUI(sf::Renderer@ r) { uis++; array<int> a; a.resize(0xFFFFFFFF); reached++; }
  void OnText(uint c) { texts++; println("hostile text " + texts); Down(0); reached++; }
  void OnKey(sf::Keyboard::Key k, bool down) {
    keys++;
    int low = -2147483648;
    int minus = -1;
    low = low % minus;
    reached++;
  }
  void OnCommand(const string&in bits, const string&in name) {
    commands++;
    Shown s;
    print(s);
    LoadLevel("missing.lvl");
    LoadLevel("Game/Hostile.as");
    Victim@ v;
    v.n = 1;
    reached++;
  }
  void OnLevelEnd() { ends++; LoadLevel("FiraSans-Regular.otf"); Down(0); reached++; }
}
void OnLoad() {
  Hostile h;
  h.Bind();
  println("hostile bound");
  Resources::GetSoundBuffer("missing.wav");
  println("not reached");
}
"""
MENDED = COMMON + """
class Hostile {
  void OnTick(const Timespan&in) {}
  void OnUpdate(const Timespan&in) {}
  void OnDraw(sf::Renderer@ r) {}
  void OnDrawUI(sf::Renderer@ r) {}
  void OnText(uint c) { texts++; println("mended text " + texts); }
  void OnKey(sf::Keyboard::Key k, bool down) {}
  void OnCommand(const string&in bits, const string&in name) {}
  void OnLevelEnd() {}
}
void OnReload() {
  println("mended: texts " + texts + ", commands " + commands + ", ends " + ends +
          ", reached " + reached);
  println("ran: " + (ticks > 0) + " " + (updates > 0) + " " + (draws > 0) + " " + (uis > 0) +
          " " + (keys > 0));
}
"""


def main(binary, content):
    game = Game(binary, content, files={NAME: HOSTILE})
    try:
        wid = game.window()
        game.wait_for(lambda: "hostile bound\n" in game.stdout(), "the hostile script's OnLoad")
        game.wait_for(lambda: "level Tutorial1: Forward" in game.stdout(), "the first level")
        assert "not reached" not in game.stdout()

        game.type(wid, "1")
        game.wait_for(lambda: "hostile text 1\n" in game.stdout(), "the hostile text hook")
        game.wait_for(lambda: "command 1 FULL_FORWARD (1 on Tutorial1)\n" in game.stdout(),
                      "the command, through the hostile hooks")
        game.wait_for(lambda: "level Tutorial1 done: 1 command, par 1\n" in game.stdout(),
                      "the end of Tutorial1", timeout=60)
        game.wait_for(lambda: "level Tutorial2: Turning" in game.stdout(), "Tutorial2")
        game.type(wid, "1")
        game.wait_for(lambda: "command 1 FULL_FORWARD (1 on Tutorial2)\n" in game.stdout(),
                      "a command on Tutorial2")

        # A good save reloads the script with everything it counted.
        with open(game.path(NAME), "w") as f:
            f.write(MENDED)
        game.wait_for(lambda: "mended: " in game.stdout(), "the mended script's OnReload")
        out = game.stdout()
        assert "mended: texts 2, commands 2, ends 1, reached 0\n" in out, out
        assert "ran: true true true true true\n" in out, out
        game.type(wid, "0")
        game.wait_for(lambda: "mended text 3\n" in game.stdout(), "the mended text hook")
        game.wait_for(lambda: "command 0 STOP (2 on Tutorial2)\n" in game.stdout(),
                      "a command after the mend")

        assert "Angelscript error" not in game.stderr(), game.stderr()
        game.close_window(wid)
        assert game.wait_exit() == 0
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
