// sf::Rect from scripts: constructors, the Vec2 results of Center, Position and Size, and
// containment and intersection with their half-open edges and negative sizes.
void show(const string&in label, const sf::Rect&in r) {
  print(label + " = (");
  print(r.Left);
  print(", ");
  print(r.Top);
  print(", ");
  print(r.Width);
  print(", ");
  print(r.Height);
  println(")");
}

void show(const string&in label, const sf::Vec2&in v) {
  print(label + " = (");
  print(v.X);
  print(", ");
  print(v.Y);
  println(")");
}

void contains(const sf::Rect&in r, float x, float y) {
  print("(");
  print(r.Left);
  print(", ");
  print(r.Top);
  print(", ");
  print(r.Width);
  print(", ");
  print(r.Height);
  print(") contains (");
  print(x);
  print(", ");
  print(y);
  print("): ");
  bool byPoint = r.Contains(sf::Vec2(x, y));
  println(r.Contains(x, y) == byPoint ? (byPoint ? "yes" : "no") : "forms disagree");
}

void intersects(const sf::Rect&in a, const sf::Rect&in b) {
  sf::Rect overlap(1, 2, 3, 4);
  bool result = a.Intersects(b, overlap);
  print(a.Intersects(b) == result ? (result ? "overlap" : "apart") : "forms disagree");
  show("", overlap);
}

void main() {
  sf::Rect r(1, 2, 3, 4);
  show("Rect()", sf::Rect());
  show("Rect(1, 2, 3, 4)", r);
  show("Rect(r)", sf::Rect(r));
  show("Rect((5, 6), (7, 8))", sf::Rect(sf::Vec2(5, 6), sf::Vec2(7, 8)));
  sf::Rect copy;
  show("(copy = r)", (copy = r));
  println(copy == r);
  println(copy == sf::Rect(1, 2, 3, 5));
  println(copy != sf::Rect(0, 2, 3, 4));

  show("Center", r.get_Center());
  show("Position", r.get_Position());
  show("Size", r.get_Size());
  sf::Rect s(7, 7, 10, 20);
  s.set_Center(sf::Vec2(0, 0));
  show("10 x 20 Center = (0, 0)", s);
  s.set_Position(sf::Vec2(3, 4));
  show("Position = (3, 4)", s);
  s.set_Size(sf::Vec2(-1, 2));
  show("Size = (-1, 2)", s);
  show("Center of (3, 4, -1, 2)", s.get_Center());

  sf::Rect ten(0, 0, 10, 10);
  contains(ten, 0, 0);
  contains(ten, 9.99f, 9.99f);
  contains(ten, 10, 5);
  contains(ten, 5, 10);
  contains(ten, -0.01f, 5);
  sf::Rect back(10, 10, -10, -10);
  contains(back, 5, 5);
  contains(back, 0, 0);
  contains(back, 10, 10);
  contains(sf::Rect(0, 0, 0, 5), 0, 1);

  intersects(ten, sf::Rect(10, 0, 5, 5));
  intersects(ten, sf::Rect(5, 5, 10, 10));
  intersects(ten, sf::Rect(2, 3, 4, 5));
  intersects(ten, sf::Rect(15, 10, -10, -5));
  intersects(ten, sf::Rect(0, 10, 10, 10));
  intersects(ten, sf::Rect(20, 20, 1, 1));
}
/* expect:
Rect() = (0, 0, 0, 0)
Rect(1, 2, 3, 4) = (1, 2, 3, 4)
Rect(r) = (1, 2, 3, 4)
Rect((5, 6), (7, 8)) = (5, 6, 7, 8)
(copy = r) = (1, 2, 3, 4)
true
false
true
Center = (2.5, 4)
Position = (1, 2)
Size = (3, 4)
10 x 20 Center = (0, 0) = (-5, -10, 10, 20)
Position = (3, 4) = (3, 4, 10, 20)
Size = (-1, 2) = (3, 4, -1, 2)
Center of (3, 4, -1, 2) = (2.5, 5)
(0, 0, 10, 10) contains (0, 0): yes
(0, 0, 10, 10) contains (9.99, 9.99): yes
(0, 0, 10, 10) contains (10, 5): no
(0, 0, 10, 10) contains (5, 10): no
(0, 0, 10, 10) contains (-0.01, 5): no
(10, 10, -10, -10) contains (5, 5): yes
(10, 10, -10, -10) contains (0, 0): yes
(10, 10, -10, -10) contains (10, 10): no
(0, 0, 0, 5) contains (0, 1): no
apart = (0, 0, 0, 0)
overlap = (5, 5, 5, 5)
overlap = (2, 3, 4, 5)
overlap = (5, 5, 5, 5)
apart = (0, 0, 0, 0)
apart = (0, 0, 0, 0)
*/
