#include "app/ErrorPanel.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Event.hpp>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "script/calls/FaultLog.h"

namespace {

using Fault = FaultLog::Fault;

constexpr float kPadding = 8;
constexpr float kAccentWidth = 4;
constexpr float kFallbackLineHeight = 17;
constexpr float kFallbackAdvance = 8;  // without a font, every character
constexpr float kStackIndent = 28;
constexpr float kFaultIndent = 12;
constexpr float kCountGap = 12;  // between a message and its count
constexpr float kEdgeSlack = 2;  // a glyph may reach a little past its advance
constexpr std::size_t kMaxWrapped = 1024;
constexpr sf::Uint32 kEllipsis = 0x2026;

// Stored in Row::style as a plain int, since the enum is local to this file; kHeader is 0, the
// default there.
enum Style { kHeader, kFile, kMessage, kStack, kMore };

const sf::Color kBackground(18, 18, 26, 236);
// Opaque, so that the panel is found on a screenshot whatever lies beneath.
const sf::Color kAccent(225, 72, 60);

using Text32 = std::basic_string<sf::Uint32>;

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

// At most the bytes a panel row can show of `text`, cut at a character, with control
// characters as spaces (line ends too, unless `lines`).
std::string Printable(const std::string& text, bool lines) {
  constexpr std::size_t kBytes = 4 * ErrorPanel::kMaxMessageChars + 4;
  std::size_t keep = std::min(text.size(), kBytes);
  if (keep < text.size())
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  std::string shown = text.substr(0, keep);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 && !(lines && c == '\n')) c = ' ';
  if (keep < text.size()) shown += "\u2026";
  return shown;
}

Text32 Decode(const std::string& text) {
  return sf::String::fromUtf8(text.begin(), text.end()).toUtf32();
}

std::string Encode(const Text32& text) {
  const std::basic_string<sf::Uint8> bytes = sf::String(text).toUtf8();
  return std::string(bytes.begin(), bytes.end());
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

std::string MoreFaults(unsigned count, const char* where) {
  return "\u2026 and " + std::to_string(count) + (count == 1 ? " more fault" : " more faults") +
         where;
}

}  // namespace

ErrorPanel::ErrorPanel(const FaultLog& faults, const sf::Font* textFont)
    : log(faults), font(textFont) {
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

namespace {

// As sf::Text advances its pen: the kerning with the previous character, then the glyph.
float Advance(const sf::Font* font, sf::Uint32 previous, sf::Uint32 c) {
  if (!font) return kFallbackAdvance;
  return font->getKerning(previous, c, ErrorPanel::kTextSize) +
         font->getGlyph(c, ErrorPanel::kTextSize, false).advance;
}

float Width(const sf::Font* font, const Text32& text) {
  float width = 0;
  sf::Uint32 previous = 0;
  for (sf::Uint32 c : text) {
    width += Advance(font, previous, c);
    previous = c;
  }
  return width;
}

}  // namespace

float ErrorPanel::Width(const std::string& text) const { return ::Width(font, Decode(text)); }

const std::vector<std::string>& ErrorPanel::Wrap(const std::string& text, float first, float rest,
                                                 std::size_t maxRows) {
  first = std::floor(first);
  rest = std::floor(rest);
  std::string key = text;
  key += '\0';
  key += std::to_string(static_cast<int>(first)) + "," + std::to_string(static_cast<int>(rest)) +
         "," + std::to_string(maxRows);
  const auto known = wrapped.find(key);
  if (known != wrapped.end()) return known->second;

  Text32 all = Decode(text);
  bool cut = false;
  if (all.size() > kMaxMessageChars) {
    all.resize(kMaxMessageChars);
    cut = true;
  }
  // Each row takes what fits, broken at its last space when one is in it, else inside
  // the word; a line end starts a row. A row takes one character even when it cannot fit.
  std::vector<Text32> lines;
  std::size_t at = 0;
  while (at < all.size() && lines.size() < maxRows) {
    const float width = lines.empty() ? first : rest;
    float x = 0;
    std::size_t i = at, space = Text32::npos;
    sf::Uint32 previous = 0;
    for (; i < all.size() && all[i] != '\n'; ++i) {
      const float advance = Advance(font, previous, all[i]);
      if (x + advance > width && i > at) break;
      x += advance;
      previous = all[i];
      if (all[i] == ' ') space = i;
    }
    std::size_t end = i, next = i;
    if (i < all.size() && all[i] == '\n') {
      next = i + 1;
    } else if (i < all.size() && space != Text32::npos && space > at &&
               lines.size() + 1 < maxRows) {  // the last row is cut where it is full
      end = space;
      next = space + 1;
    }
    lines.push_back(all.substr(at, end - at));
    at = next;
  }
  if (lines.empty()) lines.emplace_back();
  if (at < all.size() || cut) {
    Text32& last = lines.back();
    const float width = lines.size() == 1 ? first : rest;
    while (!last.empty() && ::Width(font, last + Text32(1, kEllipsis)) > width) last.pop_back();
    last += kEllipsis;
  }
  std::vector<std::string>& result = wrapped[key];
  for (const Text32& line : lines) result.push_back(Encode(line));
  return result;
}

std::vector<ErrorPanel::Row> ErrorPanel::Collect(Timestamp now, sf::Vector2f view) {
  const std::vector<Fault>& faults = log.Faults();
  nextFade = Timestamp::max();

  // Files in the order of their newest fault, each with its faults newest first; a
  // fault's first appearance orders it, so that faults repeating together stay put.
  struct File {
    const std::string* name;  // the log's, or of `omissions` below
    std::vector<const Fault*> faults;
    unsigned omitted = 0;  // counted by the log, not held
  };
  std::vector<File> files;
  std::unordered_map<std::string, std::size_t> fileAt;
  std::size_t listed = 0;
  for (auto it = faults.rbegin(); it != faults.rend(); ++it) {
    if (Faded(*it, now)) continue;
    if (it->kind == Fault::Kind::kException) nextFade = std::min(nextFade, it->last + kFadeAfter);
    const auto found = fileAt.emplace(it->file, files.size());
    if (found.second) files.push_back(File{&it->file, {}});
    files[found.first->second].faults.push_back(&*it);
    ++listed;
  }
  const auto newer = [](const Fault* a, const Fault* b) { return a->first > b->first; };
  for (File& file : files) std::stable_sort(file.faults.begin(), file.faults.end(), newer);
  std::stable_sort(files.begin(), files.end(), [&](const File& a, const File& b) {
    return newer(a.faults.front(), b.faults.front());
  });
  fileAt.clear();
  for (std::size_t i = 0; i < files.size(); ++i) fileAt[*files[i].name] = i;

  // The faults the log only counts: under their file's, or after every listed one.
  const auto counted = [&](const FaultLog::Omitted& omitted) {
    unsigned count = omitted.lasting;
    if (omitted.exceptions > 0 && now - omitted.last < kFadeAfter) {
      count += omitted.exceptions;
      nextFade = std::min(nextFade, omitted.last + kFadeAfter);
    }
    return count;
  };
  const std::vector<FaultLog::Omitted> omissions = log.Omissions();
  for (const FaultLog::Omitted& omitted : omissions) {
    const unsigned count = counted(omitted);
    if (count == 0) continue;
    const auto found = fileAt.emplace(omitted.file, files.size());
    if (found.second) files.push_back(File{&omitted.file, {}});
    files[found.first->second].omitted = count;
    listed += count;
  }
  const unsigned elsewhere = counted(log.OmittedElsewhere());
  listed += elsewhere;
  if (listed == 0) return {};

  // Every text within the panel's right edge, a count beside its message's first row.
  const float right = view.x - kPadding - kEdgeSlack;
  const auto room = [&](float indent) { return right - (kPadding + kAccentWidth + indent); };
  const auto line = [&](const std::string& text, float indent) {
    return Wrap(Printable(text, false), room(indent), room(indent), 1).front();
  };

  // The blocks in the order shown: a fault's rows (its file's row before the first), a
  // file's "… and N more faults", those of the files the log let go. The pointers are
  // into `files` and the log, both unchanged while this layout is made.
  struct Block {
    const File* file;    // null for the files the log let go
    const Fault* fault;  // null for a count of omitted faults
    bool opensFile;
    std::size_t weight;  // faults it stands for
    std::vector<Row> rows;
    bool built = false;
  };
  std::vector<Block> blocks;
  for (const File& file : files) {
    for (std::size_t i = 0; i < file.faults.size(); ++i)
      blocks.push_back({&file, file.faults[i], i == 0, 1, {}});
    if (file.omitted > 0) blocks.push_back({&file, nullptr, file.faults.empty(), file.omitted, {}});
  }
  if (elsewhere > 0) blocks.push_back({nullptr, nullptr, false, elsewhere, {}});
  const auto build = [&](Block& block) {
    block.built = true;
    std::vector<Row>& blockRows = block.rows;
    if (block.opensFile)
      blockRows.push_back(
          {block.file->name->empty() ? "(no file)" : line(*block.file->name, 0), "", 0, kFile});
    if (!block.fault) {
      blockRows.push_back({line(MoreFaults(static_cast<unsigned>(block.weight),
                                           block.file ? "" : " in other files"),
                                block.file ? kFaultIndent : 0),
                           "", block.file ? kFaultIndent : 0, kMore});
      return;
    }
    const Fault& fault = *block.fault;
    std::string text = Where(fault);
    if (fault.kind == Fault::Kind::kCompileError) text += "error: ";
    text += fault.message;
    const std::string count = fault.count > 1 ? "\u00d7" + std::to_string(fault.count) : "";
    const float countWidth = count.empty() ? 0 : Width(count) + kCountGap;
    const std::vector<std::string>& lines = Wrap(
        Printable(text, true), room(kFaultIndent) - countWidth, room(kFaultIndent), kMessageRows);
    for (std::size_t i = 0; i < lines.size(); ++i)
      blockRows.push_back({lines[i], i == 0 ? count : "", kFaultIndent, kMessage});
    if (fault.kind != Fault::Kind::kException) return;
    for (std::size_t s = 0; s < fault.stack.size() && s < kStackLines; ++s)
      blockRows.push_back({line(fault.stack[s], kStackIndent), "", kStackIndent, kStack});
  };

  // As many blocks as fit under the header, keeping a row for "+N more" if some do not.
  const std::size_t capacity = static_cast<std::size_t>(
      std::max(0.0f, std::floor((view.y * kMaxHeightShare - 2 * kPadding) / LineHeight())));
  const auto fitting = [&](std::size_t budget) {
    std::size_t used = 0, count = 0;
    for (Block& block : blocks) {
      if (!block.built) build(block);
      if (used + block.rows.size() > budget) break;
      used += block.rows.size();
      ++count;
    }
    return count;
  };
  const std::size_t budget = capacity > 0 ? capacity - 1 : 0;
  std::size_t fit = fitting(budget);
  if (fit < blocks.size()) fit = fitting(budget > 0 ? budget - 1 : 0);

  std::vector<Row> result;
  result.push_back(
      {line(std::to_string(listed) + (listed == 1 ? " script fault" : " script faults") +
                "   (F1 hides this panel)",
            0),
       "", 0, kHeader});
  std::size_t placed = 0;
  for (std::size_t i = 0; i < fit; ++i) {
    for (Row& row : blocks[i].rows) result.push_back(std::move(row));
    placed += blocks[i].weight;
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
  if (wrapped.size() > kMaxWrapped) wrapped.clear();
  const std::vector<Row> collected = Collect(now, size);

  rows.clear();
  for (const Row& row : collected)
    rows.push_back(row.count.empty() ? row.text : row.text + "\t" + row.count);
  if (collected.empty()) return;

  const float lineHeight = LineHeight();
  const float height = 2 * kPadding + lineHeight * static_cast<float>(collected.size());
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
    text.setString(sf::String::fromUtf8(row.text.begin(), row.text.end()));
    text.setPosition(std::round(kPadding + kAccentWidth + row.indent), y);
    if (row.count.empty()) continue;
    if (counts.size() <= visibleCounts) counts.resize(visibleCounts + 1);
    sf::Text& count = counts[visibleCounts++];
    if (font) count.setFont(*font);
    count.setCharacterSize(kTextSize);
    count.setFillColor(Colour(kFile));
    count.setString(sf::String::fromUtf8(row.count.begin(), row.count.end()));
    const sf::FloatRect bounds = count.getLocalBounds();
    count.setPosition(std::round(size.x - kPadding - bounds.left - bounds.width), y);
  }
}

void ErrorPanel::Draw(sf::RenderTarget& target, Timestamp now) {
  if (!shown) return;
  if (log.Empty()) {
    if (laidOut) {  // what was shown went with the last fault
      laidOut = false;
      rows.clear();
    }
    return;
  }
  const sf::Vector2f viewSize = target.getView().getSize();
  if (!laidOut || revision != log.Revision() || now >= nextFade || viewSize != size)
    Layout(viewSize, now);
  if (rows.empty()) return;
  target.draw(background);
  target.draw(accent);
  for (std::size_t i = 0; i < rows.size(); ++i) target.draw(texts[i]);
  for (std::size_t i = 0; i < visibleCounts; ++i) target.draw(counts[i]);
}

std::vector<sf::FloatRect> ErrorPanel::Bounds() const {
  std::vector<sf::FloatRect> bounds;
  for (std::size_t i = 0; i < rows.size(); ++i) bounds.push_back(texts[i].getGlobalBounds());
  for (std::size_t i = 0; i < visibleCounts; ++i) bounds.push_back(counts[i].getGlobalBounds());
  return bounds;
}
