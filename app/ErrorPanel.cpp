/*
 * Turns the fault log into a strip of text rows along the bottom of the view and draws it from a
 * cached layout. Draw decides whether the cache still holds; when it does not, Layout asks Collect
 * for the rows, which filters, groups, orders and cuts the faults, and then places one text per
 * row. Collect also leaves behind the time at which the next listed exception fades, for Draw to
 * compare with the clock. The rows, texts and visible counts must come from the same layout, since
 * Draw relies on them matching.
 */
#include "app/ErrorPanel.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Event.hpp>
#include <algorithm>
#include <cmath>

#include "script/calls/FaultLog.h"

namespace {

using Fault = FaultLog::Fault;

constexpr float kPadding = 8;
constexpr float kAccentWidth = 4;
constexpr float kFallbackLineHeight = 17;
constexpr float kStackIndent = 28;
constexpr float kFaultIndent = 12;

// Stored in Row::style as a plain int, since the enum is local to this file; kHeader is 0, the
// default there.
enum Style { kHeader, kFile, kMessage, kStack, kMore };

const sf::Color kBackground(18, 18, 26, 236);
// Opaque, so that the panel is found on a screenshot whatever lies beneath.
const sf::Color kAccent(225, 72, 60);

sf::Color Colour(int style) {
  switch (style) {
    case kFile:
      return sf::Color(255, 200, 90);
    case kMessage:
      return sf::Color(242, 242, 242);
    case kStack:
      return sf::Color(165, 168, 182);
    default:
      return sf::Color(190, 150, 150);
  }
}

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::string Where(const Fault& fault) {
  if (fault.line <= 0) return "";
  std::string place = std::to_string(fault.line);
  if (fault.kind != Fault::Kind::kProblem) place += ":" + std::to_string(fault.column);
  return place + "  ";
}

bool Faded(const Fault& fault, Timestamp now) {
  return fault.kind == Fault::Kind::kException && now - fault.last >= ErrorPanel::kFadeAfter;
}

// Must agree with the rows Collect pushes for a fault, apart from the file's heading, or the
// height budget goes wrong. An exception with five stack lines takes 1 + min(5, 2) = 3 rows; the
// other kinds take 1.
std::size_t RowsOf(const Fault& fault) {
  const std::size_t stack = fault.kind == Fault::Kind::kException ? fault.stack.size() : 0;
  return 1 + std::min(stack, ErrorPanel::kStackLines);
}

}  // namespace

ErrorPanel::ErrorPanel(const FaultLog& log, const sf::Font* font) : log(log), font(font) {
  background.setFillColor(kBackground);
  accent.setFillColor(kAccent);
}

void ErrorPanel::OnEvent(const sf::Event& event) {
  if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::F1) shown = !shown;
}

// A null font or a spacing of 0 falls back to a fixed height, so Collect can divide by the result.
float ErrorPanel::LineHeight() const {
  const float spacing = font ? font->getLineSpacing(kTextSize) : 0;
  return spacing > 0 ? std::ceil(spacing) : kFallbackLineHeight;
}

std::vector<ErrorPanel::Row> ErrorPanel::Collect(Timestamp now, float height) {
  const std::vector<Fault>& faults = log.Faults();
  nextFade = Timestamp::max();

  // Files in the order of their newest fault, each with its faults newest first; a
  // fault's first appearance orders it, so that faults repeating together stay put.
  struct File {
    // These point into the log's own vector, so they hold only while the log is unchanged; the
    // rows returned are copies.
    const std::string* name;
    std::vector<const Fault*> faults;
  };
  std::vector<File> files;
  std::size_t listed = 0;
  for (auto it = faults.rbegin(); it != faults.rend(); ++it) {
    if (Faded(*it, now)) continue;
    // The same limit as in Faded: the layout made at nextFade drops this exception, so Draw does
    // not lay out again every frame after it. Exceptions later cut for lack of room count too.
    if (it->kind == Fault::Kind::kException) nextFade = std::min(nextFade, it->last + kFadeAfter);
    auto file = std::find_if(files.begin(), files.end(),
                             [&](const File& f) { return *f.name == it->file; });
    if (file == files.end()) file = files.insert(files.end(), File{&it->file, {}});
    file->faults.push_back(&*it);
    ++listed;
  }
  if (listed == 0) return {};
  const auto newer = [](const Fault* a, const Fault* b) { return a->first > b->first; };
  for (File& file : files) std::stable_sort(file.faults.begin(), file.faults.end(), newer);
  std::stable_sort(files.begin(), files.end(), [&](const File& a, const File& b) {
    return newer(a.faults.front(), b.faults.front());
  });

  // As many faults as fit under the header, keeping a row for "+N more" if some do not.
  const std::size_t capacity = static_cast<std::size_t>(
      std::max(0.0f, std::floor((height * kMaxHeightShare - 2 * kPadding) / LineHeight())));
  // Counts the faults that fit, in display order. It stops at the first that does not, even if a
  // shorter one follows, so the panel shows an unbroken start of the list. The first fault of a
  // file costs one row more, for the heading.
  const auto fitting = [&](std::size_t budget) {
    std::size_t used = 0, count = 0;
    for (const File& file : files)
      for (std::size_t i = 0; i < file.faults.size(); ++i) {
        const std::size_t cost = RowsOf(*file.faults[i]) + (i == 0 ? 1 : 0);
        if (used + cost > budget) return count;
        used += cost;
        ++count;
      }
    return count;
  };
  // One row goes to the header. In a view 600 high with 17-pixel lines, (240 - 16) / 17 gives a
  // capacity of 13 and a budget of 12; when some faults do not fit, the count is redone with 11.
  const std::size_t budget = capacity > 0 ? capacity - 1 : 0;
  std::size_t fit = fitting(budget);
  if (fit < listed) fit = fitting(budget > 0 ? budget - 1 : 0);

  std::vector<Row> result;
  result.push_back({std::to_string(listed) + (listed == 1 ? " script fault" : " script faults") +
                        "   (F1 hides this panel)",
                    "", 0, kHeader});
  std::size_t placed = 0;
  for (const File& file : files)
    for (std::size_t i = 0; i < file.faults.size() && placed < fit; ++i, ++placed) {
      const Fault& fault = *file.faults[i];
      if (i == 0)
        result.push_back({file.name->empty() ? "(no file)" : OneLine(*file.name), "", 0, kFile});
      std::string text = Where(fault);
      if (fault.kind == Fault::Kind::kCompileError) text += "error: ";
      text += OneLine(fault.message);
      result.push_back({std::move(text),
                        fault.count > 1 ? "\u00d7" + std::to_string(fault.count) : "", kFaultIndent,
                        kMessage});
      if (fault.kind != Fault::Kind::kException) continue;
      for (std::size_t s = 0; s < fault.stack.size() && s < kStackLines; ++s)
        result.push_back({OneLine(fault.stack[s]), "", kStackIndent, kStack});
    }
  if (placed < listed)
    result.push_back({"+" + std::to_string(listed - placed) + " more", "", 0, kMore});
  return result;
}

void ErrorPanel::Layout(sf::Vector2f viewSize, Timestamp now) {
  ++layouts;
  laidOut = true;
  revision = log.Revision();
  size = viewSize;
  const std::vector<Row> collected = Collect(now, size.y);

  rows.clear();
  for (const Row& row : collected)
    rows.push_back(row.count.empty() ? row.text : row.text + "\t" + row.count);
  if (collected.empty()) return;

  const float lineHeight = LineHeight();
  const float height = 2 * kPadding + lineHeight * static_cast<float>(collected.size());
  // Measured from the view's top-left corner at 0, 0: four rows of 17 in a view 600 high make a
  // panel 84 high that starts at 516.
  const float top = std::round(size.y - height);
  background.setPosition(0, top);
  background.setSize(sf::Vector2f(size.x, height));
  accent.setPosition(0, top);
  accent.setSize(sf::Vector2f(kAccentWidth, height));

  // setString keeps the glyphs when the text is unchanged, so a fault repeating every
  // frame only redoes its count.
  texts.resize(collected.size());
  visibleCounts = 0;
  for (std::size_t i = 0; i < collected.size(); ++i) {
    const Row& row = collected[i];
    const float y = std::round(top + kPadding + lineHeight * static_cast<float>(i));
    sf::Text& text = texts[i];
    if (font) text.setFont(*font);
    text.setCharacterSize(kTextSize);
    text.setFillColor(Colour(row.style));
    // The log's text is UTF-8; building the sf::String straight from a std::string would read it
    // in the current locale.
    text.setString(sf::String::fromUtf8(row.text.begin(), row.text.end()));
    text.setPosition(std::round(kPadding + kAccentWidth + row.indent), y);
    if (row.count.empty()) continue;
    // Grows but never shrinks; only the first visibleCounts entries belong to the present layout.
    if (counts.size() <= visibleCounts) counts.resize(visibleCounts + 1);
    sf::Text& count = counts[visibleCounts++];
    if (font) count.setFont(*font);
    count.setCharacterSize(kTextSize);
    count.setFillColor(Colour(kFile));
    count.setString(sf::String::fromUtf8(row.count.begin(), row.count.end()));
    const sf::FloatRect bounds = count.getLocalBounds();
    // Local bounds need not start at 0, so their left is taken off as well: with a width of 800,
    // left 1 and bounds 20 wide, x is 771 and the right edge falls at 792.
    count.setPosition(std::round(size.x - kPadding - bounds.left - bounds.width), y);
  }
}

void ErrorPanel::Draw(sf::RenderTarget& target, Timestamp now) {
  if (!shown) return;
  if (log.Faults().empty()) {
    if (laidOut) {  // what was shown went with the last fault
      // Makes the next fault start a new layout, and keeps Rows() from reporting faults that are
      // gone.
      laidOut = false;
      rows.clear();
    }
    return;
  }
  const sf::Vector2f viewSize = target.getView().getSize();
  // Changes made while the panel was hidden are caught here once it is shown again. When every
  // fault has faded, nextFade is the maximum, so only the log or the view size brings another
  // layout.
  if (!laidOut || revision != log.Revision() || now >= nextFade || viewSize != size)
    Layout(viewSize, now);
  if (rows.empty()) return;
  target.draw(background);
  target.draw(accent);
  for (std::size_t i = 0; i < rows.size(); ++i) target.draw(texts[i]);
  for (std::size_t i = 0; i < visibleCounts; ++i) target.draw(counts[i]);
}
