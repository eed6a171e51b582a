#include "tools/soundtool/Synth.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace soundtool {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One sine partial: starts at `start` seconds, rises over `attack` seconds,
// then decays exponentially with time constant `decay`. The frequency may glide
// exponentially from `freq` to `endFreq` over the partial's life.
struct Partial {
  double start;
  double freq;
  double endFreq;
  double amplitude;
  double attack;
  double decay;
};

class Buffer {
 public:
  explicit Buffer(double seconds)
      : data(static_cast<std::size_t>(std::lround(seconds * kSampleRate)), 0.0) {}

  void Add(const Partial& p) {
    const double length = Duration() - p.start;
    const double glide = std::log(p.endFreq / p.freq) / length;
    double phase = 0.0;
    const std::size_t first = static_cast<std::size_t>(std::lround(p.start * kSampleRate));
    for (std::size_t i = first; i < data.size(); ++i) {
      const double t = static_cast<double>(i - first) / kSampleRate;
      const double rise = p.attack > 0.0 ? std::min(1.0, t / p.attack) : 1.0;
      data[i] += p.amplitude * rise * std::exp(-t / p.decay) * std::sin(phase);
      phase += 2.0 * kPi * p.freq * std::exp(glide * t) / kSampleRate;
    }
  }

  // A burst of white noise, for the edge of a click. A fixed linear
  // congruential generator keeps it identical from run to run.
  void AddNoise(double amplitude, double decay) {
    std::uint32_t state = 0x2545F491u;
    for (std::size_t i = 0; i < data.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      const double white = static_cast<double>(state >> 8) / (1u << 23) - 1.0;
      const double t = static_cast<double>(i) / kSampleRate;
      data[i] += amplitude * std::exp(-t / decay) * white;
    }
  }

  // Scales the peak to `peak`, fades the last few milliseconds out so the
  // sound ends on silence, and rounds to 16 bits.
  std::vector<std::int16_t> Finish(double peak) const {
    double largest = 0.0;
    for (double v : data) largest = std::max(largest, std::fabs(v));
    const double gain = largest > 0.0 ? peak / largest : 0.0;
    const std::size_t fade = std::min<std::size_t>(data.size(), kSampleRate / 200);
    std::vector<std::int16_t> out(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
      double v = data[i] * gain;
      const std::size_t left = data.size() - i;
      if (left <= fade) v *= static_cast<double>(left - 1) / fade;
      out[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    }
    return out;
  }

 private:
  double Duration() const { return static_cast<double>(data.size()) / kSampleRate; }
  std::vector<double> data;
};

// A neutral click: a short mid tone with a touch of noise on its edge.
std::vector<std::int16_t> Tick() {
  Buffer b(0.07);
  b.Add({0.0, 1100.0, 1100.0, 1.0, 0.001, 0.012});
  b.Add({0.0, 2200.0, 2200.0, 0.2, 0.001, 0.006});
  b.AddNoise(0.15, 0.002);
  return b.Finish(0.8);
}

// Low and dull: a falling low tone with one soft overtone and no edge.
std::vector<std::int16_t> TickFail() {
  Buffer b(0.22);
  b.Add({0.0, 220.0, 150.0, 1.0, 0.004, 0.07});
  b.Add({0.0, 440.0, 300.0, 0.3, 0.004, 0.04});
  return b.Finish(0.8);
}

// Bright: two quick high notes, a fourth apart, with overtones.
std::vector<std::int16_t> TickSuccess() {
  Buffer b(0.16);
  const double notes[] = {1568.0, 2093.0};
  for (int n = 0; n < 2; ++n) {
    const double start = 0.05 * n;
    b.Add({start, notes[n], notes[n], 1.0, 0.002, 0.04});
    b.Add({start, 2 * notes[n], 2 * notes[n], 0.35, 0.002, 0.025});
    b.Add({start, 3 * notes[n], 3 * notes[n], 0.15, 0.002, 0.015});
  }
  return b.Finish(0.8);
}

// A rising chime: a major arpeggio of bell-like notes.
std::vector<std::int16_t> Goal() {
  Buffer b(0.42);
  const double notes[] = {523.25, 659.25, 783.99, 1046.5};
  for (int n = 0; n < 4; ++n) {
    const double start = 0.08 * n;
    b.Add({start, notes[n], notes[n], 1.0, 0.003, 0.12});
    b.Add({start, 2.76 * notes[n], 2.76 * notes[n], 0.25, 0.003, 0.04});
  }
  return b.Finish(0.8);
}

void PutLE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<Sound> GameSounds() {
  return {{"tick.wav", Tick()},
          {"tick-fail.wav", TickFail()},
          {"tick-success.wav", TickSuccess()},
          {"goal.wav", Goal()}};
}

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, unsigned sampleRate) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  const auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("RIFF");
  PutLE(out, 36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  PutLE(out, 16, 4);              // format chunk size
  PutLE(out, 1, 2);               // PCM
  PutLE(out, 1, 2);               // mono
  PutLE(out, sampleRate, 4);      // frames per second
  PutLE(out, sampleRate * 2, 4);  // bytes per second
  PutLE(out, 2, 2);               // bytes per frame
  PutLE(out, 16, 2);              // bits per sample
  tag("data");
  PutLE(out, dataBytes, 4);
  for (std::int16_t s : samples) PutLE(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1 || args[0].empty()) {
    err << "usage: soundtool DIR" << std::endl;
    return 2;
  }
  std::string dir = args[0];
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  for (const Sound& sound : GameSounds()) {
    const std::string path = dir + "/" + sound.fileName;
    const std::vector<std::uint8_t> bytes = EncodeWav(sound.samples, kSampleRate);
    // Only a regular file is written over: opening a pipe would wait for a reader for
    // ever, and a device or a folder is no sound.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
      err << "soundtool: " << path << " is not a regular file; not written" << std::endl;
      return 1;
    }
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (file) file.close();
    if (!file) {
      err << "soundtool: cannot write " << path;
      if (errno != 0) err << ": " << std::strerror(errno);
      err << std::endl;
      return 1;
    }
    std::ostringstream seconds;
    seconds << std::fixed << std::setprecision(3)
            << static_cast<double>(sound.samples.size()) / kSampleRate;
    out << "Wrote " << path << " (" << seconds.str() << " s)" << std::endl;
  }
  return 0;
}

}  // namespace soundtool
