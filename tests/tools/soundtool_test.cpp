/*
 * Runs the sound tool in-process against a fresh scratch directory and checks the WAV files it
 * leaves there. The fixture makes the directory before each test and removes it afterwards, and
 * its helper captures the tool's exit code and both text streams. Format checks read raw bytes and
 * load the files through SFML, while pitch checks reduce the samples to a coarse spectrum and
 * compare the sounds with one another. The remaining tests cover a missing target, an empty
 * argument list and a target name already taken by a FIFO.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <SFML/Audio/SoundBuffer.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/soundtool/Synth.h"

namespace fs = std::filesystem;

namespace {

// The order matters: the report lines are matched against these names one by one.
const char* const kNames[] = {"tick.wav", "tick-fail.wav", "tick-success.wav", "goal.wav"};

// A file that cannot be opened yields an empty string, so callers check the size before trusting a
// comparison.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Amplitude of the spectrum at `freq` over samples [begin, end).
double Magnitude(const sf::Int16* s, std::size_t begin, std::size_t end, double freq) {
  double re = 0, im = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const double w = 2 * M_PI * freq * static_cast<double>(i) / soundtool::kSampleRate;
    re += s[i] * std::cos(w);
    im += s[i] * std::sin(w);
  }
  // Combining both parts makes the result independent of phase. It is not normalised, so it grows
  // with the number of samples.
  return std::hypot(re, im);
}

struct Spectrum {
  double centroid;  // Hz
  double dominant;  // Hz
};

// Magnitudes at 20 Hz steps up to 10 kHz: enough to order the sounds.
Spectrum Analyse(const sf::Int16* s, std::size_t begin, std::size_t end) {
  double weighted = 0, total = 0, best = 0, dominant = 0;
  for (double f = 20; f <= 10000; f += 20) {
    const double m = Magnitude(s, begin, end, f);
    weighted += f * m;
    total += m;
    // The strict comparison keeps the lower frequency on a tie.
    if (m > best) best = m, dominant = f;
  }
  // Dividing by the total cancels loudness and length. Pure silence would give 0/0, a NaN that
  // fails every ordering check below.
  return {weighted / total, dominant};
}

class SoundToolTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/soundtool-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  int RunInto(const std::string& target, std::string* out = nullptr, std::string* err = nullptr) {
    std::ostringstream o, e;
    const int code = soundtool::Run({target}, o, e);
    if (out) *out = o.str();
    if (err) *err = e.str();
    return code;
  }

  std::string dir;
};

TEST_F(SoundToolTest, WritesTheSameBytesEveryRun) {
  fs::create_directory(dir + "/a");
  fs::create_directory(dir + "/b");
  std::string out;
  ASSERT_EQ(RunInto(dir + "/a", &out), 0);
  // The trailing slash checks that both spellings of a directory work.
  ASSERT_EQ(RunInto(dir + "/b/"), 0);

  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const std::string a = ReadAll(dir + "/a/" + name);
    // Two missing files would both read as empty and compare equal; more than a bare 44-byte
    // header rules that out.
    ASSERT_GT(a.size(), 44u);
    EXPECT_EQ(a, ReadAll(dir + "/b/" + name));
  }
  // One line per file, naming it.
  std::istringstream lines(out);
  std::string line;
  for (const char* name : kNames) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.rfind("Wrote " + dir + "/a/" + name + " (", 0), 0u) << line;
  }
  EXPECT_FALSE(std::getline(lines, line));
}

TEST_F(SoundToolTest, SoundsAreShortMono16BitAt44100) {
  ASSERT_EQ(RunInto(dir), 0);
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadAll(dir + "/" + name);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // Read from the raw header because SFML hands out 16-bit samples whatever the file's depth.
    EXPECT_EQ(bytes[34], 16);  // bits per sample
    sf::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromFile(dir + "/" + name));
    EXPECT_EQ(buffer.getSampleRate(), 44100u);
    EXPECT_EQ(buffer.getChannelCount(), 1u);
    EXPECT_GT(buffer.getSampleCount(), 0u);
    EXPECT_LT(buffer.getDuration().asSeconds(), 0.5f);
    // Ends on silence, so it does not click when cut.
    EXPECT_EQ(buffer.getSamples()[buffer.getSampleCount() - 1], 0);
  }
}

TEST_F(SoundToolTest, TonesDifferAsIntended) {
  ASSERT_EQ(RunInto(dir), 0);
  std::map<std::string, sf::SoundBuffer> buffers;
  std::map<std::string, Spectrum> spectra;
  for (const char* name : kNames) {
    ASSERT_TRUE(buffers[name].loadFromFile(dir + "/" + name));
    spectra[name] = Analyse(buffers[name].getSamples(), 0, buffers[name].getSampleCount());
  }
  EXPECT_LT(spectra["tick-fail.wav"].centroid, spectra["tick.wav"].centroid);
  EXPECT_LT(spectra["tick-fail.wav"].centroid, spectra["goal.wav"].centroid);
  EXPECT_GT(spectra["tick-success.wav"].centroid, spectra["tick.wav"].centroid);
  EXPECT_LT(spectra["tick-fail.wav"].dominant, 300);

  // The chime rises: its last part sits higher than its first note.
  const sf::SoundBuffer& goal = buffers["goal.wav"];
  const std::size_t n = goal.getSampleCount();
  const Spectrum head = Analyse(goal.getSamples(), 0, n / 5);
  const Spectrum tail = Analyse(goal.getSamples(), n * 3 / 4, n);
  // With a head at 500 Hz, the tail would have to peak above 750 Hz.
  EXPECT_LT(head.dominant * 1.5, tail.dominant);
}

TEST_F(SoundToolTest, ReportsTheFailingPathAndExitsNonZero) {
  std::string out, err;
  const std::string missing = dir + "/missing";
  EXPECT_NE(RunInto(missing, &out, &err), 0);
  EXPECT_NE(err.find(missing + "/tick.wav"), std::string::npos) << err;
  // A single line means the tool stops at the first file it cannot write.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(fs::exists(missing));

  std::ostringstream o, e;
  EXPECT_NE(soundtool::Run({}, o, e), 0);
  EXPECT_NE(e.str().find("usage"), std::string::npos);
}

}  // namespace

TEST_F(SoundToolTest, WritesOnlyOverRegularFiles) {
  const std::string fifo = dir + "/tick.wav";
  // Opening a FIFO for writing blocks until a reader appears, so the tool has to check the file
  // type first or this test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string err;
  EXPECT_EQ(RunInto(dir, nullptr, &err), 1);
  EXPECT_EQ(err, "soundtool: " + fifo + " is not a regular file; not written\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
}
