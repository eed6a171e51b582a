"""A game script that plays a sound on every command is heard: the game runs with OpenAL
Soft's wave-file driver, its own beat and goal sounds silenced, and every command typed
must leave one burst of the script's tone in the file the driver writes."""

import array
import math
import os
import shutil
import struct
import sys
import tempfile
import wave

from game_window import Game

BEEPER = """
Resources::SoundBuffer beepBuffer;
sf::Sound beep;
class Beeper {
  void Bind() { Hooks::Add("OnCommand", "Heard"); }
  void Heard(const string&in bits, const string&in name) { beep.Play(); }
}
Beeper@ beeper;
void OnLoad() {
  beepBuffer = Resources::GetSoundBuffer("beep.wav");
  @beep.Buffer = beepBuffer.SoundBuffer;
  @beeper = Beeper();
  beeper.Bind();
}
"""

COMMANDS = 3
RATE = 44100
LOUD = 0.05  # of full scale: the tone is at a half, silence at zero
QUIET_GAP = RATE * 3 // 10  # frames of silence that separate two bursts


def write_wav(path, seconds, amplitude):
    frames = int(RATE * seconds)
    samples = array.array("h", (int(amplitude * 32767 * math.sin(2 * math.pi * 880 * i / RATE))
                                for i in range(frames)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def silence_game_sounds(folder):
    for name in ("tick.wav", "tick-fail.wav", "tick-success.wav", "goal.wav"):
        write_wav(os.path.join(folder, name), 0.1, 0.0)
    write_wav(os.path.join(folder, "beep.wav"), 0.15, 0.5)


class Bursts:
    """Counts the bursts of sound in the driver's file as it grows (its header lengths are
    only written when the device closes, so the data runs to the end of the file)."""

    def __init__(self, path):
        self.path = path
        self.data = None  # offset of the samples, once the header is there
        self.frame_bytes = 0
        self.sample = None
        self.read = 0
        self.quiet = QUIET_GAP
        self.count = 0

    def header(self, raw):
        at = 12
        while at + 8 <= len(raw):
            tag, size = raw[at:at + 4], struct.unpack("<I", raw[at + 4:at + 8])[0]
            if tag == b"fmt ":
                channels, = struct.unpack("<H", raw[at + 10:at + 12])
                bits, = struct.unpack("<H", raw[at + 22:at + 24])
                self.sample = ("f", 1.0) if bits == 32 else ("h", 32768.0)
                self.frame_bytes = channels * bits // 8
                self.channels = channels
            if tag == b"data":
                return at + 8
            at += 8 + size
        return None

    def update(self):
        if not os.path.exists(self.path):
            return self.count
        with open(self.path, "rb") as f:
            raw = f.read()
        if self.data is None:
            self.data = self.header(raw)
            if self.data is None:
                return self.count
            self.read = self.data
        end = self.data + (len(raw) - self.data) // self.frame_bytes * self.frame_bytes
        samples = array.array(self.sample[0], raw[self.read:end])
        self.read = end
        scale = self.sample[1]
        for i in range(0, len(samples), self.channels):
            loud = max(abs(samples[i + c]) for c in range(self.channels)) / scale > LOUD
            if loud:
                if self.quiet >= QUIET_GAP:
                    self.count += 1
                self.quiet = 0
            else:
                self.quiet += 1
        return self.count


def main(binary, content):
    outside = tempfile.mkdtemp(prefix="kestrunel-wave-")
    out = os.path.join(outside, "out.wav")
    conf = os.path.join(outside, "alsoft.conf")
    with open(conf, "w") as f:
        f.write(f"[general]\ndrivers=wave\n[wave]\nfile={out}\n")
    os.environ["ALSOFT_CONF"] = conf  # for the game only: this process plays nothing
    game = Game(binary, content, files={"Game/Beeper.as": BEEPER}, prepare=silence_game_sounds)
    bursts = Bursts(out)
    try:
        wid = game.window()
        game.wait_for(lambda: "level Tutorial1:" in game.stdout(), "the first level")
        for n in range(1, COMMANDS + 1):
            game.type(wid, "0")
            game.wait_for(lambda: f"command 0 STOP ({n} on Tutorial1)\n" in game.stdout(),
                          f"command {n}")
            game.wait_for(lambda: bursts.update() >= n, f"the sound of command {n}", timeout=30)
        game.close_window(wid)
        assert game.wait_exit() == 0, game.stderr()
        assert bursts.update() == COMMANDS, f"{bursts.count} bursts for {COMMANDS} commands"
        assert not [l for l in game.error_lines() if "OpenAL" in l], game.stderr()
    finally:
        game.cleanup()
        shutil.rmtree(outside, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
