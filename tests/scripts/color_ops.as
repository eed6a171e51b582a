// sf::Color from scripts: constructors, the named constants, every by-value result of the
// channel arithmetic (saturating sums, modulation, the quotient rule, unclamped float
// scaling cut to the low 8 bits), the in-place forms and what they do with A.
void show(const string&in label, const sf::Color&in c) {
  print(label + " = (");
  print(c.R);
  print(", ");
  print(c.G);
  print(", ");
  print(c.B);
  print(", ");
  print(c.A);
  println(")");
}

sf::Color rgba(uint8 r, uint8 g, uint8 b, uint8 a) {
  sf::Color c(r, g, b);
  c.A = a;
  return c;
}

void main() {
  show("Color()", sf::Color());
  show("Color(10, 20, 30)", sf::Color(10, 20, 30));
  show("Red", sf::Color::Red);
  show("Green", sf::Color::Green);
  show("Blue", sf::Color::Blue);
  show("Cyan", sf::Color::Cyan);
  show("Magenta", sf::Color::Magenta);
  show("Yellow", sf::Color::Yellow);
  show("White", sf::Color::White);
  show("Black", sf::Color::Black);
  show("Transparent", sf::Color::Transparent);

  println(rgba(1, 2, 3, 4) == rgba(1, 2, 3, 4));
  println(rgba(1, 2, 3, 4) == rgba(1, 2, 3, 5));
  println(sf::Color(1, 2, 3) != sf::Color(1, 2, 4));

  show("(200, 0, 0, 255) + (100, 0, 0, 255)", rgba(200, 0, 0, 255) + rgba(100, 0, 0, 255));
  show("(1, 2, 3, 4) + (5, 6, 7, 8)", rgba(1, 2, 3, 4) + rgba(5, 6, 7, 8));
  show("(10, 0, 0, 255) - (20, 0, 0, 0)", rgba(10, 0, 0, 255) - rgba(20, 0, 0, 0));
  show("(50, 60, 70, 80) - (5, 6, 7, 8)", rgba(50, 60, 70, 80) - rgba(5, 6, 7, 8));
  show("(255, 128, 10, 200) * (128, 128, 255, 100)",
       rgba(255, 128, 10, 200) * rgba(128, 128, 255, 100));
  show("(200, 100, 10, 255) / (100, 100, 20, 255)",
       rgba(200, 100, 10, 255) / rgba(100, 100, 20, 255));
  show("(255, 200, 9, 255) / (1, 2, 3, 255)", rgba(255, 200, 9, 255) / rgba(1, 2, 3, 255));
  try {
    show("(1, 1, 1, 1) / (1, 0, 1, 1)", rgba(1, 1, 1, 1) / rgba(1, 0, 1, 1));
  } catch {
    println(getExceptionInfo());
  }
  try {
    show("(1, 1, 1, 1) / (1, 1, 1, 0)", rgba(1, 1, 1, 1) / rgba(1, 1, 1, 0));
  } catch {
    println(getExceptionInfo());
  }

  show("(128, 128, 128, 100) * 0.5", rgba(128, 128, 128, 100) * 0.5f);
  show("(200, 100, 1, 7) * 2", rgba(200, 100, 1, 7) * 2.0f);
  show("(255, 255, 255, 255) * 1.5", sf::Color::White * 1.5f);
  show("(100, 50, 3, 255) * -1", sf::Color(100, 50, 3) * -1.0f);
  show("(1, 2, 3, 255) * 1e10", sf::Color(1, 2, 3) * 1e10f);
  show("(10, 20, 30, 0) / 0.5", rgba(10, 20, 30, 0) / 0.5f);
  show("(200, 1, 0, 255) / 0.5", sf::Color(200, 1, 0) / 0.5f);
  show("(200, 100, 50, 255) / 3", sf::Color(200, 100, 50) / 3.0f);
  show("(10, 20, 0, 255) / 0", sf::Color(10, 20, 0) / 0.0f);

  sf::Color c = rgba(128, 128, 128, 100);
  c *= 0.5f;
  show("(128, 128, 128, 100) *= 0.5", c);
  c *= 5.0f;
  show("*= 5", c);
  c /= 0.25f;
  show("/= 0.25", c);
  c /= 4.0f;
  show("/= 4", c);
  c = rgba(200, 10, 0, 100);
  c += rgba(100, 20, 0, 100);
  show("(200, 10, 0, 100) += (100, 20, 0, 100)", c);
  c -= rgba(55, 40, 1, 50);
  show("-= (55, 40, 1, 50)", c);
  c *= rgba(255, 128, 0, 255);
  show("*= (255, 128, 0, 255)", c);
  sf::Color d;
  (((d = rgba(100, 100, 100, 100)) += rgba(10, 10, 10, 10)) -= rgba(1, 2, 3, 4)) *= 2.0f;
  show("(((d = 100s) += 10s) -= (1, 2, 3, 4)) *= 2", d);
  ((d *= rgba(255, 255, 255, 255)) /= 2.0f) *= rgba(255, 0, 255, 128);
  show("((d *= White) /= 2) *= (255, 0, 255, 128)", d);
}
/* expect:
Color() = (0, 0, 0, 255)
Color(10, 20, 30) = (10, 20, 30, 255)
Red = (255, 0, 0, 255)
Green = (0, 255, 0, 255)
Blue = (0, 0, 255, 255)
Cyan = (0, 255, 255, 255)
Magenta = (255, 0, 255, 255)
Yellow = (255, 255, 0, 255)
White = (255, 255, 255, 255)
Black = (0, 0, 0, 255)
Transparent = (0, 0, 0, 0)
true
false
true
(200, 0, 0, 255) + (100, 0, 0, 255) = (255, 0, 0, 255)
(1, 2, 3, 4) + (5, 6, 7, 8) = (6, 8, 10, 12)
(10, 0, 0, 255) - (20, 0, 0, 0) = (0, 0, 0, 255)
(50, 60, 70, 80) - (5, 6, 7, 8) = (45, 54, 63, 72)
(255, 128, 10, 200) * (128, 128, 255, 100) = (128, 64, 10, 78)
(200, 100, 10, 255) / (100, 100, 20, 255) = (254, 255, 0, 255)
(255, 200, 9, 255) / (1, 2, 3, 255) = (1, 156, 253, 255)
Color division by zero
Color division by zero
(128, 128, 128, 100) * 0.5 = (64, 64, 64, 255)
(200, 100, 1, 7) * 2 = (144, 200, 2, 255)
(255, 255, 255, 255) * 1.5 = (126, 126, 126, 255)
(100, 50, 3, 255) * -1 = (156, 206, 253, 255)
(1, 2, 3, 255) * 1e10 = (0, 0, 0, 255)
(10, 20, 30, 0) / 0.5 = (20, 40, 60, 255)
(200, 1, 0, 255) / 0.5 = (144, 2, 0, 255)
(200, 100, 50, 255) / 3 = (66, 33, 16, 255)
(10, 20, 0, 255) / 0 = (0, 0, 0, 255)
(128, 128, 128, 100) *= 0.5 = (64, 64, 64, 100)
*= 5 = (64, 64, 64, 100)
/= 0.25 = (0, 0, 0, 100)
/= 4 = (0, 0, 0, 100)
(200, 10, 0, 100) += (100, 20, 0, 100) = (255, 30, 0, 200)
-= (55, 40, 1, 50) = (200, 0, 0, 150)
*= (255, 128, 0, 255) = (200, 0, 0, 150)
(((d = 100s) += 10s) -= (1, 2, 3, 4)) *= 2 = (218, 216, 214, 106)
((d *= White) /= 2) *= (255, 0, 255, 128) = (109, 0, 107, 53)
*/
