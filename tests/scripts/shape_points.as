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
  println('circle ' + circle.PointCount + ' ' + F(circle.Radius) + ' ' +
          V(circle[0]) + ' ' + V(circle[15]) + ' ' + R(circle.LocalBounds));
  sf::CircleShape none;
  println('empty ' + none.PointCount + ' ' + F(none.Radius));
  sf::CircleShape square(5, 4);
  println('four ' + square.PointCount + ' ' + V(square[1]) + ' ' + V(square[2]));
  square.PointCount = 8;
  square.Radius = 2;
  println('eight ' + square.PointCount + ' ' + V(square[2]) + ' ' + R(square.GlobalBounds));

  sf::RectangleShape rect(sf::Vec2(4, 2));
  println('rect ' + rect.PointCount + ' ' + V(rect[2]) + ' ' + V(rect[7]) + ' ' + V(rect.Size));
  rect.Size = sf::Vec2(6, 3);
  println('resized ' + V(rect[1]) + ' ' + V(rect[3]) + ' ' + V(sf::RectangleShape().Size));

  sf::ConvexShape convex(3);
  println('convex ' + convex.PointCount + ' ' + V(convex[0]) + ' ' +
          V(convex[1]) + ' ' + V(convex[2]));
  convex[1] = sf::Vec2(4, 0);
  convex[2] = sf::Vec2(0, 3);
  println('set ' + V(convex[1]) + ' ' + V(convex[2]) + ' ' + R(convex.LocalBounds));
  convex.Position = sf::Vec2(1, -1);
  println('placed ' + R(convex.GlobalBounds));
  convex.PointCount = 4;
  println('grown ' + convex.PointCount + ' ' + V(convex[2]) + ' ' + V(convex[3]));
  sf::ConvexShape empty;
  println('no points ' + empty.PointCount);
  try {
    sf::Vec2 p = empty[0];
  } catch {
    println(getExceptionInfo());
  }
  try {
    convex[4] = sf::Vec2(1, 1);
  } catch {
    println(getExceptionInfo());
  }
  // Counts the graphics driver could not draw are refused; the shape keeps its points.
  try {
    convex.PointCount = 300000000;
  } catch {
    println(getExceptionInfo() + ' ' + convex.PointCount);
  }
  try {
    sf::ConvexShape huge(16777217);
  } catch {
    println(getExceptionInfo());
  }
  try {
    sf::CircleShape huge(1, 4294967295);
  } catch {
    println(getExceptionInfo());
  }
  try {
    square.PointCount = 16777217;
  } catch {
    println(getExceptionInfo() + ' ' + square.PointCount);
  }

  // Colours and outline; the outline widens the bounds.
  println(C(rect.FillColor) + ' ' + C(rect.OutlineColor) + ' ' + F(rect.OutlineThickness));
  rect.FillColor = sf::Color(1, 2, 3);
  rect.OutlineColor = sf::Color::Cyan;
  rect.OutlineThickness = 1.5;
  println(C(rect.FillColor) + ' ' + C(rect.OutlineColor) + ' ' +
          F(rect.OutlineThickness) + ' ' + R(rect.LocalBounds));

  // Transform: position, scale and origin move the global bounds.
  rect.Position = sf::Vec2(10, 20);
  rect.Scale = sf::Vec2(2, 1);
  println(R(rect.GlobalBounds));
  rect.Origin = sf::Vec2(3, 0);
  println(V(rect.Origin) + ' ' + R(rect.GlobalBounds));

  sf::CircleShape walker;
  walker.Move(sf::Vec2(3, 4));
  walker.Move(sf::Vec2(3, 4));
  walker.Rotate(370);
  print(V(walker.Position) + ' ' + F(walker.Rotation) + ' ');
  walker.Rotation = -30;
  println(F(walker.Rotation));

  // Copies are whole and independent.
  sf::CircleShape copy = circle;
  copy.Radius = 1;
  copy.FillColor = sf::Color::Red;
  sf::ConvexShape other;
  other = convex;
  other[0] = sf::Vec2(9, 9);
  println(F(circle.Radius) + ' ' + F(copy.Radius) + ' ' +
          C(circle.FillColor) + ' ' + V(convex[0]) + ' ' + V(other[0]) + ' ' + other.PointCount);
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
Too many points 4
Too many points
Too many points
Too many points 8
255,255,255,255 255,255,255,255 0
1,2,3,255 0,255,255,255 1.5 -1.5,-1.5,9,6
7,18.5,18,6
3,0 1,18.5,18,6
6,8 10 330
10 1 255,255,255,255 0,0 9,9 4
*/
