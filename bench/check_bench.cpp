// `kestrunel --check` on the game's own folder, start to summary (the host started, the
// interface registered, every script and embedded level script built), as an editor
// runs it on every save: an absolute limit, well under a second.

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ScriptCheck.h"
#include "bench/Bench.h"
#include "bench/Sections.h"
#include "bench/Support.h"

namespace {

constexpr int kRounds = 15;
constexpr double kLimitSeconds = 0.25;

}  // namespace

std::vector<bench::Row> CheckRows() {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    std::ostringstream out, err;
    int status = 0;
    times.push_back(
        bench::Seconds([&] { status = CheckGameFolder(bench::ContentDir(), out, err); }));
    if (status != 0)
      throw std::runtime_error("the content does not check clean:\n" + out.str() + err.str());
  }
  const double median = bench::Median(times);
  return {{"--check of content/ (all scripts)", bench::Human(median), "-", "-",
           "<= " + bench::Human(kLimitSeconds), median <= kLimitSeconds}};
}
