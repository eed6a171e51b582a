#pragma once
// The script faults of the moment, drawn over the bottom of the interface so that a
// script author sees what broke without leaving the game: per file, newest first, each
// with its place, message, the top of its stack and how often it happened. The game goes
// on beneath it and gets every event; F1 hides and shows it.
//
// Every text is cut to the panel's width, a message wrapped to a few rows and cut to a
// readable length (both marked "…"), so that a message of any length costs a few rows.
// The texts are laid out again only when the log changes, an entry fades or the window
// changes size, and the wrapped texts are kept from layout to layout; with no faults a
// frame costs one check.

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Overlay.h"
#include "base/Time.h"

class FaultLog;
namespace sf {
class Font;
}

class ErrorPanel : public Overlay {
 public:
  // A script exception that has not happened again for this long leaves the panel (it
  // stays on standard error); compile errors and problems stay until their file builds.
  static constexpr Timespan kFadeAfter{15000000000};
  static constexpr unsigned kTextSize = 14;
  static constexpr std::size_t kStackLines = 2;         // of each exception
  static constexpr float kMaxHeightShare = 0.4f;        // of the window, so the board shows
  static constexpr std::size_t kMessageRows = 3;        // a long message wraps to at most these
  static constexpr std::size_t kMaxMessageChars = 300;  // of a message, before wrapping

  // Both are the application's and outlive the panel; the font may be null (no text).
  ErrorPanel(const FaultLog& log, const sf::Font* font);

  void OnEvent(const sf::Event& event) override;
  void Draw(sf::RenderTarget& target, Timestamp now) override;

  // For inspection.
  bool Shown() const { return shown; }
  // The rows of the last layout, as UTF-8, a repeat count after a tab.
  const std::vector<std::string>& Rows() const { return rows; }
  std::size_t Layouts() const { return layouts; }
  // Where the texts of the last layout lie, the rows' then the counts', in view units.
  std::vector<sf::FloatRect> Bounds() const;

 private:
  struct Row {
    std::string text;
    std::string count;  // right-aligned; empty when the fault happened once
    float indent = 0;
    int style = 0;
  };

  void Layout(sf::Vector2f viewSize, Timestamp now);
  // The rows that fit the view; sets when the next listed exception fades.
  std::vector<Row> Collect(Timestamp now, sf::Vector2f view);
  float LineHeight() const;
  // `text` (UTF-8) in rows at most `first` wide, then `rest`; at most `maxRows` of them,
  // the last ending in "…" when the text goes on. From the cache when it was done before.
  const std::vector<std::string>& Wrap(const std::string& text, float first, float rest,
                                       std::size_t maxRows);
  float Width(const std::string& text) const;

  const FaultLog& log;
  const sf::Font* font;
  bool shown = true;

  // The last layout and what it was made from.
  std::uint64_t revision = 0;
  bool laidOut = false;
  sf::Vector2f size;
  Timestamp nextFade = Timestamp::max();
  std::size_t layouts = 0;
  std::vector<std::string> rows;
  sf::RectangleShape background;
  sf::RectangleShape accent;
  std::vector<sf::Text> texts;
  std::vector<sf::Text> counts;
  std::size_t visibleCounts = 0;
  // Wrapped texts by their text and widths; emptied when it grows past a few layouts.
  std::unordered_map<std::string, std::vector<std::string>> wrapped;
};
