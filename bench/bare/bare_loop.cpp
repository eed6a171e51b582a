// A bare loop of the window library: the first level's screen (bench/LevelOneScreen),
// built once and drawn under the library's own frame limit, for a side-by-side
// comparison of CPU time with the game at the same rate; with "paused", under the pause
// menu. Runs in content/ (the font) until its window is closed or for the seconds given
// (0: until closed).
// Usage: kestrunel_bare_loop [FPS [SECONDS [paused]]]

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/Window/Event.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/LevelOneScreen.h"

int main(int argc, char** argv) {
  const unsigned fps = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 60;
  const float seconds = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 0.0f;
  const bool paused = argc > 3 && std::string(argv[3]) == "paused";
  sf::Font font;
  if (!font.loadFromFile("FiraSans-Regular.otf")) return 1;
  sf::RenderWindow window(sf::VideoMode(800, 600, 32), "bare loop", sf::Style::Default,
                          sf::ContextSettings());
  window.setFramerateLimit(fps);
  const LevelOneScreen screen(font, paused);
  sf::Clock clock;
  long frames = 0;
  while (window.isOpen()) {
    sf::Event event;
    while (window.pollEvent(event))
      if (event.type == sf::Event::Closed) window.close();
    screen.Draw(window);
    ++frames;
    if (seconds > 0.0f && clock.getElapsedTime().asSeconds() >= seconds) window.close();
  }
  std::printf("%ld frames in %.2f s\n", frames, clock.getElapsedTime().asSeconds());
  return 0;
}
