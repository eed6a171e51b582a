#pragma once
// The script faults of the moment, drawn over the bottom of the interface so that a
// script author sees what broke without leaving the game: per file, newest first, each
// with its place, message, the top of its stack and how often it happened. The game goes
// on beneath it and gets every event; F1 hides and shows it.
//
// The texts are laid out again only when the log changes, an entry fades or the window
// changes size; with no faults a frame costs one check.

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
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
  static constexpr std::size_t kStackLines = 2;   // of each exception
  static constexpr float kMaxHeightShare = 0.4f;  // of the window, so the board shows

  // Both are the application's and outlive the panel; the font may be null (no text).
  ErrorPanel(const FaultLog& log, const sf::Font* font);

  void OnEvent(const sf::Event& event) override;
  void Draw(sf::RenderTarget& target, Timestamp now) override;

  // For inspection.
  bool Shown() const { return shown; }
  // The rows of the last layout, as UTF-8, a repeat count after a tab.
  const std::vector<std::string>& Rows() const { return rows; }
  std::size_t Layouts() const { return layouts; }

 private:
  struct Row {
    std::string text;
    std::string count;  // right-aligned; empty when the fault happened once
    float indent = 0;
    int style = 0;
  };

  void Layout(sf::Vector2f viewSize, Timestamp now);
  // The rows that fit a view `height` high; sets when the next listed exception fades.
  std::vector<Row> Collect(Timestamp now, float height);
  float LineHeight() const;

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
};
