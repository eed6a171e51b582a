// The error panel's frame while a script floods the fault log with a hundred new
// messages a frame and raises a message of a megabyte on every frame: after a hundred
// thousand faults against the flood's first second, in the same texture.

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "app/ErrorPanel.h"
#include "bench/Bench.h"
#include "bench/Sections.h"
#include "bench/Support.h"
#include "script/calls/FaultLog.h"
#include "script/calls/ScriptCall.h"

namespace {

constexpr int kFramesPerRound = 60;
constexpr int kRounds = 9;
constexpr int kNewFaultsPerFrame = 100;

// Standard error taking every byte at once: the row measures the log and the panel.
class Sink : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

CallResult Fault(const std::string& message) {
  CallResult result;
  result.outcome = CallResult::Outcome::kException;
  result.message = message;
  result.stack.push_back({"void Mover::Update(const Timespan&in)", "Game/Flood.as", 33, 12});
  result.stack.push_back({"void Update(const Timespan&in)", "Game/Flood.as", 90, 5});
  return result;
}

}  // namespace

std::vector<bench::Row> PanelRows() {
  sf::Font font;
  if (!font.loadFromFile(bench::ContentDir() + "/FiraSans-Regular.otf"))
    throw std::runtime_error("no font in " + bench::ContentDir());
  sf::RenderTexture target;
  if (!target.create(800, 600)) throw std::runtime_error("no render texture (no display?)");
  Sink sink;
  std::ostream err(&sink);

  const CallResult huge = Fault("no such word '" + std::string(1 << 20, 'w') + "'");
  CallResult fresh = Fault("");
  const Timestamp start = Now();
  long next = 0;
  int frame = 0;
  // A frame of the flood: a hundred new messages, the long one again, the panel drawn.
  const auto flood = [&](FaultLog& log, ErrorPanel& panel, int frames) {
    for (int i = 0; i < frames; ++i, ++frame) {
      const Timestamp now = start + Timespan(frame) * 16666667;
      for (int k = 0; k < kNewFaultsPerFrame; ++k, ++next) {
        fresh.message = "No method 'mover" + std::to_string(next % 100) + "step" +
                        std::to_string(next / 100) + "' in class 'Mover'";
        log.ReportException(fresh, now);
      }
      log.ReportException(huge, now);
      log.Flush(now);
      target.clear();
      panel.Draw(target, now);
      target.display();
    }
  };

  FaultLog flooded(err);
  ErrorPanel floodedPanel(flooded, &font);
  flood(flooded, floodedPanel, 1000);  // a hundred thousand faults before
  auto late = [&] { flood(flooded, floodedPanel, kFramesPerRound); };
  auto early = [&] {
    FaultLog log(err);
    ErrorPanel panel(log, &font);
    flood(log, panel, kFramesPerRound);
  };
  early();  // warm-up: glyphs
  const bench::Result result =
      bench::Compare("Panel frame, 100 new faults a frame and a 1 MB one, after 10^5", late, early,
                     kRounds, kFramesPerRound, "frame", 1.25);
  return {bench::TimeRow(result)};
}
