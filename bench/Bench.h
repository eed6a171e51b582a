#pragma once
// Side-by-side measurement: a case and its reference run in alternating rounds,
// and the medians are compared, so machine noise hits both alike. Every figure
// becomes one row of the table that `make bench` prints.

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
  if (values.empty()) return 0.0;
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
  else if (seconds < 10.0)
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  else
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

inline std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

inline std::string Mebibytes(double bytes) { return Format("%.2f MiB", bytes / 1048576.0); }

// One line of the table, already in words.
struct Row {
  std::string name;
  std::string measured;
  std::string reference;
  std::string ratio;  // "-" where there is no reference to divide by
  std::string goal;
  bool met;
};

// Time per unit against the reference's: met at or under the goal.
inline Row TimeRow(const Result& r) {
  const double ratio = r.Ratio();
  return {r.name,
          Human(r.measured) + "/" + r.unit,
          Human(r.reference) + "/" + r.unit,
          Format("%.2f", ratio),
          Format("<= %.2f", r.goal),
          ratio <= r.goal};
}

// Frames per second against the reference's, from seconds per frame: met at or
// over the goal.
inline Row RateRow(const Result& r) {
  const double ratio = r.reference / r.measured;
  return {r.name,
          Format("%.0f fps", 1.0 / r.measured) + " (" + Human(r.measured) + ")",
          Format("%.0f fps", 1.0 / r.reference) + " (" + Human(r.reference) + ")",
          Format("%.2f", ratio),
          Format(">= %.2f", r.goal),
          ratio >= r.goal};
}

// Resident size between two readings: an absolute limit, no ratio.
inline Row GrowthRow(const std::string& name, const std::string& from, double fromBytes,
                     const std::string& to, double toBytes, double limitBytes) {
  const double growth = toBytes - fromBytes;
  return {name,
          (growth >= 0 ? "+" : "") + Mebibytes(growth) + " (" + Mebibytes(toBytes) + " " + to + ")",
          Mebibytes(fromBytes) + " " + from,
          "-",
          "growth <= " + Mebibytes(limitBytes),
          growth <= limitBytes};
}

// Prints a Markdown table; true when every row met its goal.
inline bool PrintTable(const std::vector<Row>& rows) {
  const std::vector<std::string> header = {"benchmark", "measured", "reference", "ratio", "goal"};
  std::vector<std::size_t> width;
  for (const std::string& h : header) width.push_back(h.size());
  for (const Row& r : rows) {
    const std::string* cells[] = {&r.name, &r.measured, &r.reference, &r.ratio, &r.goal};
    for (std::size_t c = 0; c < width.size(); ++c) width[c] = std::max(width[c], cells[c]->size());
  }
  auto line = [&](const std::vector<std::string>& cells, const char* mark) {
    std::string text = "|";
    for (std::size_t c = 0; c < cells.size(); ++c)
      text += " " + cells[c] + std::string(width[c] - cells[c].size(), ' ') + " |";
    std::printf("%s%s\n", text.c_str(), mark);
  };
  line(header, "");
  std::string rule = "|";
  for (std::size_t w : width) rule += std::string(w + 2, '-') + "|";
  std::printf("%s\n", rule.c_str());
  bool allMet = true;
  for (const Row& r : rows) {
    line({r.name, r.measured, r.reference, r.ratio, r.goal}, r.met ? "" : " goal missed");
    allMet = allMet && r.met;
  }
  std::fflush(stdout);
  return allMet;
}

}  // namespace bench
