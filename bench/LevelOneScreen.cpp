/*
 * Lays out a still picture of the first level, optionally paused, and draws that same frame on
 * each call of Draw. The constructor sets up two views, then records shapes and texts in draw
 * lists as pointers with transforms. Draw walks the world list and then the interface list, so the
 * order of Add calls is the stacking order. The lists point into the object, so it must stay where
 * it was built.
 */
#include "bench/LevelOneScreen.h"

#include <algorithm>

#include "bench/Quads.h"

namespace {

constexpr float kTile = 32.0f;
constexpr int kWidth = 11;
constexpr int kHeight = 5;
// The corridor of the first level: row 2 from the robot's cell to the goal's.
constexpr int kCorridorRow = 2;
constexpr int kCorridorFrom = 1;
constexpr int kCorridorTo = 8;
constexpr float kScreenWidth = 800.0f;
constexpr float kScreenHeight = 600.0f;

sf::Color Rgba(sf::Uint8 r, sf::Uint8 g, sf::Uint8 b, sf::Uint8 a) { return {r, g, b, a}; }

sf::Vector2f CellCentre(int x, int y) {
  return sf::Vector2f(x * kTile + kTile / 2.0f, y * kTile + kTile / 2.0f);
}

}  // namespace

LevelOneScreen::Placed& LevelOneScreen::Add(const sf::Drawable& drawable,
                                            const sf::Transform& transform) {
  adding->push_back(Placed{&drawable, transform});
  return adding->back();
}

sf::Text& LevelOneScreen::AddText(const sf::Font& font, const char* text, unsigned size,
                                  sf::Color colour, float x, float y, sf::Uint32 style) {
  // The draw list keeps the address of the new text, so texts must not move its elements when it
  // grows. Each text also refers to the font, which has to outlive the screen.
  texts.emplace_back(text, font, size);
  sf::Text& t = texts.back();
  t.setFillColor(colour);
  t.setStyle(style);
  t.setPosition(x, y);
  Add(t);
  return t;
}

void LevelOneScreen::AddCentred(const sf::Font& font, const char* text, unsigned size,
                                sf::Color colour, float x, float y) {
  sf::Text& t = AddText(font, text, size, colour, x, y);
  // Only the horizontal origin moves, so x becomes the middle while y keeps its meaning. The text
  // is already listed, but by pointer, so the change still shows.
  const sf::FloatRect bounds = t.getLocalBounds();
  t.setOrigin(bounds.left + bounds.width / 2.0f, 0.0f);
}

// Called after the beat column and titles but before the bottom band, so the shade dims those and
// the board, while the legend is drawn over it.
void LevelOneScreen::AddPauseMenu(const sf::Font& font) {
  const float w = kScreenWidth;
  const char* items[] = {"Resume", "Restart level", "Level select", "Watch the solution", "Quit"};
  constexpr float kRow = 38.0f;
  shade.setSize(sf::Vector2f(w, kScreenHeight));
  shade.setFillColor(Rgba(0, 0, 0, 150));
  Add(shade);
  panel.setSize(sf::Vector2f(600.0f, 110.0f + 5.0f * kRow));
  panel.setOrigin(300.0f, 0.0f);
  panel.setPosition(w / 2.0f, 40.0f);
  panel.setFillColor(Rgba(20, 26, 40, 240));
  panel.setOutlineColor(sf::Color(120, 200, 255));
  panel.setOutlineThickness(2.0f);
  Add(panel);
  AddCentred(font, "Paused", 30, sf::Color(120, 200, 255), w / 2.0f, 52.0f);
  float y = 100.0f;
  for (int i = 0; i < 5; ++i) {
    if (i == 0) {
      choice.setSize(sf::Vector2f(560.0f, kRow - 6.0f));
      choice.setOrigin(280.0f, 0.0f);
      choice.setPosition(w / 2.0f, y - 3.0f);
      choice.setFillColor(Rgba(120, 200, 255, 70));
      Add(choice);
    }
    AddCentred(font, items[i], 22, i == 0 ? sf::Color::White : sf::Color(200, 205, 215), w / 2.0f,
               y);
    y += kRow;
  }
  AddCentred(font, "Up and Down choose, Enter picks, Esc resumes", 15, sf::Color(160, 170, 190),
             w / 2.0f, y + 8.0f);
}

LevelOneScreen::LevelOneScreen(const sf::Font& font, bool paused) {
  // The camera fits the board between the interface's bands, as the flow script does.
  const float boardWidth = kWidth * kTile;
  const float boardHeight = kHeight * kTile;
  const float roomWidth = kScreenWidth - 16.0f - 120.0f;
  const float roomHeight = kScreenHeight - 92.0f - 64.0f;
  // The smaller ratio lets the whole board fit: 664 / 352 is about 1.89 and 444 / 160 about 2.78,
  // so the width decides.
  const float scale = std::min(roomWidth / boardWidth, roomHeight / boardHeight);
  const float dx = (16.0f + roomWidth / 2.0f) - kScreenWidth / 2.0f;
  const float dy = (92.0f + roomHeight / 2.0f) - kScreenHeight / 2.0f;
  // dx and dy are the room's centre relative to the window's, -52 and 14 pixels. Dividing by scale
  // turns them into world units, and subtracting moves the view the opposite way, which puts the
  // board's centre at pixel (348, 314).
  world = sf::View(sf::Vector2f(boardWidth / 2.0f - dx / scale, boardHeight / 2.0f - dy / scale),
                   sf::Vector2f(kScreenWidth / scale, kScreenHeight / scale));
  ui = sf::View(sf::FloatRect(0.0f, 0.0f, kScreenWidth, kScreenHeight));

  // The world: the board, the sign, the goal, the robot.
  bench::AddQuad(board, 0.0f, 0.0f, boardWidth, boardHeight, sf::Color(0x2c, 0x36, 0x50));
  // The first quad covers the whole board; these go over each cell except the eight of the
  // corridor, 47 of the 55.
  for (int x = 0; x < kWidth; ++x)
    for (int y = 0; y < kHeight; ++y)
      if (y != kCorridorRow || x < kCorridorFrom || x > kCorridorTo)
        bench::AddQuad(board, x * kTile, y * kTile, x * kTile + kTile, y * kTile + kTile,
                       sf::Color(0x5c, 0x6a, 0x84));
  Add(board);

  sf::Transform signAt;
  signAt.translate(CellCentre(4, 1));
  sign = sf::Text("type 1: full forward", font, 36);
  sign.setScale(0.38f, 0.38f);
  sign.setFillColor(sf::Color(255, 236, 170));
  const sf::FloatRect bounds = sign.getLocalBounds();
  sign.setOrigin(bounds.left + bounds.width / 2.0f, bounds.top + bounds.height / 2.0f);
  // bounds is measured before scaling, so the plaque applies the same 0.38 and then leaves 7 units
  // at each side and 5 above and below.
  plaque.setSize(sf::Vector2f(bounds.width * 0.38f + 14.0f, bounds.height * 0.38f + 10.0f));
  plaque.setOrigin(plaque.getSize() * 0.5f);
  plaque.setFillColor(Rgba(30, 24, 18, 220));
  plaque.setOutlineColor(sf::Color(200, 160, 90));
  plaque.setOutlineThickness(1.5f);
  Add(plaque, signAt);
  Add(sign, signAt);

  sf::Transform goalAt;
  goalAt.translate(CellCentre(kCorridorTo, kCorridorRow));
  // With its outline a square reaches 24 from its centre, so its corner lies 24 times root 2 away;
  // this factor, about 0.47, brings that corner to 16, half a tile, at any rotation.
  const float fit = kTile / 2.0f / (24.0f * 1.4142136f);
  for (sf::RectangleShape* square : {&outer, &inner}) {
    square->setSize(sf::Vector2f(40.0f, 40.0f));
    square->setOrigin(20.0f, 20.0f);
    square->setFillColor(sf::Color::Transparent);
    square->setOutlineColor(sf::Color::Yellow);
    square->setOutlineThickness(4.0f);
    square->setScale(fit, fit);
  }
  inner.rotate(30.0f);
  // This multiplies the scale already set, giving about -0.35; the minus on both axes is a half
  // turn, which a square does not show.
  inner.scale(-0.75f, -0.75f);
  Add(outer, goalAt);
  Add(inner, goalAt);

  robot.setPoint(0, sf::Vector2f(20.0f, 0.0f));
  robot.setPoint(1, sf::Vector2f(0.0f, 10.0f));
  robot.setPoint(2, sf::Vector2f(-20.0f, 10.0f));
  robot.setPoint(3, sf::Vector2f(-20.0f, -10.0f));
  robot.setPoint(4, sf::Vector2f(0.0f, -10.0f));
  sf::Transform robotAt;
  robotAt.translate(CellCentre(kCorridorFrom, kCorridorRow));
  // The nose, 20 from the centre, ends up 12.8 units away.
  robotAt.scale(0.4f * kTile / 20.0f, 0.4f * kTile / 20.0f);
  Add(robot, robotAt);

  // The interface: the beat column, the level's texts, the legend.
  adding = &uiDraws;
  const float w = kScreenWidth;
  const float h = kScreenHeight;
  ball.setPosition(w - 75.0f, 5.0f);
  ball.setScale(0.5f, 1.0f);
  Add(ball);
  const sf::Color late(255, 170, 60);
  const float left = w - 120.0f + 10.0f;
  frame.setSize(sf::Vector2f(100.0f, 6.0f));
  frame.setPosition(left, 30.0f);
  frame.setFillColor(sf::Color(60, 66, 80));
  Add(frame);
  bar.setSize(sf::Vector2f(50.0f, 6.0f));
  bar.setPosition(left, 30.0f);
  bar.setFillColor(sf::Color(235, 240, 250));
  Add(bar);
  zone.setSize(sf::Vector2f(25.0f, 2.0f));
  zone.setPosition(left, 37.0f);
  zone.setFillColor(late);
  Add(zone);

  AddText(font, "Level 1 of 14: Forward", 24, sf::Color::White, 16.0f, 6.0f);
  AddText(font, "0 commands   par 1", 16, sf::Color(140, 220, 255), 400.0f, 12.0f);
  AddText(font, "Type 1 within a beat: the robot drives forward until a wall stops it.", 15,
          sf::Color(255, 228, 150), 16.0f, 40.0f);
  if (paused) AddPauseMenu(font);

  band.setSize(sf::Vector2f(w, 56.0f));
  band.setPosition(0.0f, h - 56.0f);
  band.setFillColor(Rgba(0, 0, 0, 170));
  Add(band);
  const char* bits[] = {"0", "1", "00", "01", "10", "11"};
  const char* names[] = {"STOP",      "FULL_FORWARD", "SLOW_FORWARD",
                         "TURN_LEFT", "TURN_RIGHT",   "BACK_THAT_ASS_UP"};
  const float column = (w - 200.0f) / 3.0f;
  // Three columns by two rows: i = 4 gives column 1 and row 1, so x = 216 and y = 574. i / 3 must
  // stay an integer division, or the rows would slant.
  for (int i = 0; i < 6; ++i) {
    const float x = 16.0f + static_cast<float>(i % 3) * column;
    const float y = h - 50.0f + static_cast<float>(i / 3) * 24.0f;
    AddText(font, bits[i], 16, sf::Color(255, 210, 80), x, y, sf::Text::Bold);
    AddText(font, names[i], 15, sf::Color(220, 225, 235), x + 30.0f, y + 1.0f);
  }
  const char* keys[] = {"Esc", "Backspace"};
  const char* does[] = {"pause, menu", "restart"};
  for (int i = 0; i < 2; ++i) {
    const float y = h - 50.0f + static_cast<float>(i) * 24.0f;
    AddText(font, keys[i], 15, sf::Color(120, 200, 255), w - 196.0f, y, sf::Text::Bold);
    AddText(font, does[i], 15, sf::Color(220, 225, 235), w - 110.0f, y + 1.0f);
  }
}

void LevelOneScreen::Draw(sf::RenderWindow& window) const {
  window.clear(sf::Color::Black);
  window.setView(world);
  window.clear(sf::Color::Black);
  // The entry's transform applies after the drawable's own origin, scale and position, so a shape
  // is sized around its centre first and then carried to its cell.
  for (const Placed& p : worldDraws) window.draw(*p.drawable, sf::RenderStates(p.transform));
  window.setView(ui);
  for (const Placed& p : uiDraws) window.draw(*p.drawable, sf::RenderStates(p.transform));
  window.display();
}
