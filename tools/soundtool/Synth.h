#pragma once
// The game's short sounds, made from a few decaying sine partials, and a
// minimal writer for 16-bit mono PCM WAV files. Everything here is a pure
// function of its inputs, so every run writes the same bytes.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace soundtool {

constexpr unsigned kSampleRate = 44100;

struct Sound {
  std::string fileName;
  std::vector<std::int16_t> samples;  // mono, kSampleRate per second
};

// "tick.wav", "tick-fail.wav", "tick-success.wav" and "goal.wav", in that order.
std::vector<Sound> GameSounds();

// A complete WAV file: RIFF header, 16-bit PCM format chunk, data chunk.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, unsigned sampleRate);

// The command line: one argument, the folder to write the sounds into. Prints
// one line per file written to `out`; on failure an error line naming the path
// to `err`. Returns the process exit code.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace soundtool
