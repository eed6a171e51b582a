// The channels of the game's speech: what reaches which stream, where a problem goes with
// and without a route, and captures that nest.

#include "base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RecordingRoute : ProblemRoute {
  void Problem(const std::string& file, int line, const std::string& message) override {
    told.push_back(file + "|" + std::to_string(line) + "|" + message);
  }
  void Resolved(const std::string& file) override { told.push_back("resolved " + file); }
  std::vector<std::string> told;
};

TEST(Log, EachChannelReachesItsStreamAndCapturesNest) {
  LogCapture outer;
  Log::Out() << "partial";
  {
    LogCapture inner;
    Log::Out() << 1 << ' ' << 0.5f << std::endl;
    Log::Err() << "engine said" << std::endl;
    EXPECT_EQ(inner.Out(), "1 0.5\n");
    EXPECT_EQ(inner.Err(), "engine said\n");
  }
  Log::Out() << " line" << std::endl;
  EXPECT_EQ(outer.Out(), "partial line\n");
  EXPECT_EQ(outer.Err(), "");
}

// Without a route a problem is one line on standard error; with one, the route alone
// has it (it writes the line itself, once), and a resolution is written and told.
TEST(Log, AProblemGoesToTheRouteWhenConnectedElseToStandardError) {
  LogCapture capture;
  Log::Problem("levels/A.txt", 3, "board row is short");
  Log::Problem("save.json", 0, "cannot write");
  EXPECT_EQ(capture.Err(), "levels/A.txt:3: board row is short\nsave.json: cannot write\n");

  RecordingRoute route;
  EXPECT_EQ(Log::Route(&route), nullptr);
  Log::Problem("save.json", 0, "cannot write");
  Log::Resolved("save.json", "saved again");
  EXPECT_EQ(Log::Route(nullptr), &route);
  EXPECT_EQ(route.told,
            (std::vector<std::string>{"save.json|0|cannot write", "resolved save.json"}));
  EXPECT_EQ(
      capture.Err(),
      "levels/A.txt:3: board row is short\nsave.json: cannot write\nsave.json: saved again\n");
  EXPECT_EQ(capture.Out(), "");
}

}  // namespace
