#pragma once
// What the shipped game draws on the screen of its first level at the start (the board,
// the sign, the goal, the robot, the beat column, the level's texts and the legend;
// with `paused`, the pause menu over them), as the same draw calls in the same order,
// every object built once. The reference of
// the game's own frame: what the frame costs beyond its drawing is the game's.
// Only the window library: the bare program in bench/bare/ draws it too.

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Transform.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/View.hpp>
#include <deque>
#include <vector>

class LevelOneScreen {
 public:
  // The font is the caller's and outlives the screen.
  explicit LevelOneScreen(const sf::Font& font, bool paused = false);
  LevelOneScreen(const LevelOneScreen&) = delete;
  LevelOneScreen& operator=(const LevelOneScreen&) = delete;

  // One frame, from the clear to the display.
  void Draw(sf::RenderWindow& window) const;

 private:
  struct Placed {
    const sf::Drawable* drawable;
    sf::Transform transform;
  };
  Placed& Add(const sf::Drawable& drawable, const sf::Transform& transform = {});
  sf::Text& AddText(const sf::Font& font, const char* text, unsigned size, sf::Color colour,
                    float x, float y, sf::Uint32 style = sf::Text::Regular);
  void AddCentred(const sf::Font& font, const char* text, unsigned size, sf::Color colour, float x,
                  float y);
  void AddPauseMenu(const sf::Font& font);

  sf::View world;
  sf::View ui;
  sf::VertexArray board{sf::Quads};
  sf::RectangleShape plaque;
  sf::Text sign;
  sf::RectangleShape outer;
  sf::RectangleShape inner;
  sf::ConvexShape robot{5};
  sf::CircleShape ball{10.0f, 30};
  sf::RectangleShape frame;
  sf::RectangleShape bar;
  sf::RectangleShape zone;
  sf::RectangleShape shade;
  sf::RectangleShape panel;
  sf::RectangleShape choice;
  sf::RectangleShape band;
  std::deque<sf::Text> texts;  // stable addresses as they are added
  std::vector<Placed> worldDraws;
  std::vector<Placed> uiDraws;
  std::vector<Placed>* adding = &worldDraws;
};
