#pragma once
// Side-by-side measurement: a case and its reference run in alternating rounds,
// and the medians are compared, so machine noise hits both alike.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Result {
  std::string name;
  double measured;   // seconds per unit of the case
  double reference;  // seconds per unit of the reference
  std::string unit;
  double goal;  // the ratio the case must stay at or under
  double Ratio() const { return measured / reference; }
};

// `rounds` alternating runs of each; each run covers `units` units of work.
inline Result Compare(const std::string& name, const std::function<void()>& measured,
                      const std::function<void()>& reference, int rounds, double units,
                      const std::string& unit, double goal) {
  std::vector<double> a, b;
  for (int i = 0; i < rounds; ++i) {
    a.push_back(Seconds(measured) / units);
    b.push_back(Seconds(reference) / units);
  }
  return {name, Median(a), Median(b), unit, goal};
}

inline std::string Human(double seconds) {
  char text[32];
  if (seconds < 1e-6)
    std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
  else if (seconds < 1e-3)
    std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  else
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  return text;
}

inline bool PrintTable(const std::vector<Result>& results) {
  bool allMet = true;
  std::printf("| %-44s | %-14s | %-14s | %-6s | %-6s |\n", "benchmark", "measured", "reference",
              "ratio", "goal");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(16, '-').c_str(),
              std::string(16, '-').c_str(), std::string(8, '-').c_str(),
              std::string(8, '-').c_str());
  for (const Result& r : results) {
    const bool met = r.Ratio() <= r.goal;
    allMet = allMet && met;
    std::printf("| %-44s | %-14s | %-14s | %6.2f | <=%4.2f%s|\n", r.name.c_str(),
                (Human(r.measured) + "/" + r.unit).c_str(),
                (Human(r.reference) + "/" + r.unit).c_str(), r.Ratio(), r.goal, met ? " " : "!");
  }
  return allMet;
}

}  // namespace bench
