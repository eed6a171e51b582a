#pragma once
// The bench's drawings of the board: a rectangle as four corners of a quad list.

#include <SFML/Graphics/VertexArray.hpp>

namespace bench {

inline void AddQuad(sf::VertexArray& quads, float left, float top, float right, float bottom,
                    sf::Color colour) {
  quads.append(sf::Vertex(sf::Vector2f(left, top), colour));
  quads.append(sf::Vertex(sf::Vector2f(right, top), colour));
  quads.append(sf::Vertex(sf::Vector2f(right, bottom), colour));
  quads.append(sf::Vertex(sf::Vector2f(left, bottom), colour));
}

}  // namespace bench
