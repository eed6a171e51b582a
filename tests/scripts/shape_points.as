// The three shapes: points, colours, outline, bounds, transform and copies.
string F(float v) {
  v = floor(v * 1000 + 0.5) / 1000;
  if (v == 0) v = 0;
  return '' + v;
}
string V(const sf::Vec2&in v) { return F(v.X) + ',' + F(v.Y); }
string R(const sf::Rect&in r) {
  return F(r.Left) + ',' + F(r.Top) + ',' + F(r.Width) + ',' + F(r.Height);
}
string C(const sf::Color&in c) {
  return '' + int(c.R) + ',' + int(c.G) + ',' + int(c.B) + ',' + int(c.A);
}

void main() {
  // 30 points, 12 degrees apart from the top: none falls on the far left or right.
  sf::CircleShape circle(10);
  println('circle ' + circle.get_PointCount() + ' ' + F(circle.get_Radius()) + ' ' +
          V(circle.get_opIndex(0)) + ' ' + V(circle.get_opIndex(15)) + ' ' +
          R(circle.get_LocalBounds()));
  sf::CircleShape none;
  println('empty ' + none.get_PointCount() + ' ' + F(none.get_Radius()));
  sf::CircleShape square(5, 4);
  println('four ' + square.get_PointCount() + ' ' + V(square.get_opIndex(1)) + ' ' +
          V(square.get_opIndex(2)));
  square.set_PointCount(8);
  square.set_Radius(2);
  println('eight ' + square.get_PointCount() + ' ' + V(square.get_opIndex(2)) + ' ' +
          R(square.get_GlobalBounds()));

  sf::RectangleShape rect(sf::Vec2(4, 2));
  println('rect ' + rect.get_PointCount() + ' ' + V(rect.get_opIndex(2)) + ' ' +
          V(rect.get_opIndex(7)) + ' ' + V(rect.get_Size()));
  rect.set_Size(sf::Vec2(6, 3));
  println('resized ' + V(rect.get_opIndex(1)) + ' ' + V(rect.get_opIndex(3)) + ' ' +
          V(sf::RectangleShape().get_Size()));

  sf::ConvexShape convex(3);
  println('convex ' + convex.get_PointCount() + ' ' + V(convex.get_opIndex(0)) + ' ' +
          V(convex.get_opIndex(1)) + ' ' + V(convex.get_opIndex(2)));
  convex.set_opIndex(1, sf::Vec2(4, 0));
  convex.set_opIndex(2, sf::Vec2(0, 3));
  println('set ' + V(convex.get_opIndex(1)) + ' ' + V(convex.get_opIndex(2)) + ' ' +
          R(convex.get_LocalBounds()));
  convex.set_Position(sf::Vec2(1, -1));
  println('placed ' + R(convex.get_GlobalBounds()));
  convex.set_PointCount(4);
  println('grown ' + convex.get_PointCount() + ' ' + V(convex.get_opIndex(2)) + ' ' +
          V(convex.get_opIndex(3)));
  sf::ConvexShape empty;
  println('no points ' + empty.get_PointCount());
  try {
    sf::Vec2 p = empty.get_opIndex(0);
  } catch {
    println(getExceptionInfo());
  }
  try {
    convex.set_opIndex(4, sf::Vec2(1, 1));
  } catch {
    println(getExceptionInfo());
  }

  // Colours and outline; the outline widens the bounds.
  println(C(rect.get_FillColor()) + ' ' + C(rect.get_OutlineColor()) + ' ' +
          F(rect.get_OutlineThickness()));
  rect.set_FillColor(sf::Color(1, 2, 3));
  rect.set_OutlineColor(sf::Color::Cyan);
  rect.set_OutlineThickness(1.5);
  println(C(rect.get_FillColor()) + ' ' + C(rect.get_OutlineColor()) + ' ' +
          F(rect.get_OutlineThickness()) + ' ' + R(rect.get_LocalBounds()));

  // Transform: position, scale and origin move the global bounds.
  rect.set_Position(sf::Vec2(10, 20));
  rect.set_Scale(sf::Vec2(2, 1));
  println(R(rect.get_GlobalBounds()));
  rect.set_Origin(sf::Vec2(3, 0));
  println(V(rect.get_Origin()) + ' ' + R(rect.get_GlobalBounds()));

  sf::CircleShape walker;
  walker.Move(sf::Vec2(3, 4));
  walker.Move(sf::Vec2(3, 4));
  walker.Rotate(370);
  print(V(walker.get_Position()) + ' ' + F(walker.get_Rotation()) + ' ');
  walker.set_Rotation(-30);
  println(F(walker.get_Rotation()));

  // Copies are whole and independent.
  sf::CircleShape copy = circle;
  copy.set_Radius(1);
  copy.set_FillColor(sf::Color::Red);
  sf::ConvexShape other;
  other = convex;
  other.set_opIndex(0, sf::Vec2(9, 9));
  println(F(circle.get_Radius()) + ' ' + F(copy.get_Radius()) + ' ' +
          C(circle.get_FillColor()) + ' ' + V(convex.get_opIndex(0)) + ' ' +
          V(other.get_opIndex(0)) + ' ' + other.get_PointCount());
}
/* expect:
circle 30 10 10,0 10,20 0.055,0,19.89,20
empty 30 0
four 4 10,5 5,10
eight 8 4,2 0,0,4,4
rect 4 4,2 0,0 4,2
resized 6,0 0,3 0,0
convex 3 0,0 0,0 0,0
set 4,0 0,3 0,0,4,3
placed 1,-1,4,3
grown 4 0,3 0,0
no points 0
Index out of bounds
Index out of bounds
255,255,255,255 255,255,255,255 0
1,2,3,255 0,255,255,255 1.5 -1.5,-1.5,9,6
7,18.5,18,6
3,0 1,18.5,18,6
6,8 10 330
10 1 255,255,255,255 0,0 9,9 4
*/
