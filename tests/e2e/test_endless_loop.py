"""A script saved with a loop that never ends, in a method bound to the hook run on every
fixed step and in one run by a key: the game stops each once, says so on standard error,
goes on answering input and closing, and a fixed save runs again with the state kept."""

import sys

from game_window import Game

NAME = "Game/Probe.as"
SCRIPT = """
int presses = 0;
class Listener {
  void Bind() { Hooks::Add("Text.Entered", "OnText"); Hooks::Add("Tick", "OnTick"); }
  void OnText(uint c) { presses++; println("VERSION " + presses); TEXT_LOOP }
  void OnTick(const Timespan&in t) { TICK_LOOP }
}
class Ear {
  int heard = 0;
  void Bind() { Hooks::Add("Text.Entered", "Heard"); }
  void Heard(uint c) { heard++; println("heard " + heard); }
}
Listener listener;
Ear ear;
void OnLoad() { listener.Bind(); ear.Bind(); println("probe loaded"); }
void OnReload() { println("probe reloaded " + presses); }
"""
LOOP = "int n = 0; while (true) { n++; }"
STOPPED = " and was stopped; it is not called again until its script is loaded again"


def version(tag, tick_loop=False, text_loop=False):
    return (SCRIPT.replace('"VERSION "', '"' + tag + ' "')
            .replace("TICK_LOOP", LOOP if tick_loop else "")
            .replace("TEXT_LOOP", LOOP if text_loop else ""))


def stopped(game, declaration):
    return any(declaration in l and STOPPED in l for l in game.stderr().splitlines())


def save(game, text):
    with open(game.path(NAME), "w") as f:
        f.write(text)


def main(binary, content):
    game = Game(binary, content, files={NAME: version("v1")})
    try:
        wid = game.window()
        game.wait_for(lambda: "probe loaded" in game.stdout(), "the script's OnLoad")
        game.type(wid, "0")
        game.wait_for(lambda: "v1 1\n" in game.stdout(), "the first version's hook")

        # Every fixed step runs the loop until it is stopped; then the steps run free.
        save(game, version("v2", tick_loop=True))
        game.wait_for(lambda: stopped(game, "'void Listener::OnTick(const Timespan&in)'"),
                      "the step hook's loop stopped")
        game.type(wid, "1")
        game.wait_for(lambda: "v2 2\n" in game.stdout(), "input after the stopped step hook")

        # A key runs the other loop; the next key skips it and the game still answers.
        save(game, version("v3", text_loop=True))
        game.wait_for(lambda: "probe reloaded 2" in game.stdout(), "v3 loaded")
        game.type(wid, "0")
        game.wait_for(lambda: stopped(game, "'void Listener::OnText(uint)'"),
                      "the key hook's loop stopped")
        game.type(wid, "1")
        game.wait_for(lambda: "heard 4\n" in game.stdout(), "the next key")
        assert game.stdout().count("v3 ") == 1, game.stdout()
        assert game.stderr().count(STOPPED) == 2, game.stderr()

        save(game, version("v4"))
        game.wait_for(lambda: "probe reloaded 3" in game.stdout(), "the fixed save loaded")
        game.type(wid, "0")
        game.wait_for(lambda: "v4 4\n" in game.stdout(), "the fixed hook with the kept count")

        errors = [l for l in game.error_lines()
                  if not l.startswith("Angelscript error (Game/Probe.as:") and STOPPED not in l]
        assert errors == [], errors
        game.close_window(wid)
        assert game.wait_exit() == 0
    finally:
        game.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
