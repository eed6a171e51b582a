// sf::Sprite without a texture: texture rectangle, colour, bounds, transform, copies.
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
  sf::Sprite s;
  println('' + (s.Texture is null) + ' ' + R(s.TextureRect) + ' ' + C(s.Color));

  // Each field is truncated toward zero.
  s.TextureRect = sf::Rect(0.9, 1.5, 10.7, 20.2);
  println(R(s.TextureRect) + ' ' + R(s.LocalBounds));
  s.TextureRect = sf::Rect(-1.7, -0.2, -3.9, 2.99);
  println(R(s.TextureRect));
  s.TextureRect = sf::Rect(0, 1, 10, 20);

  s.Position = sf::Vec2(5, 5);
  s.Scale = sf::Vec2(2, 3);
  println(R(s.GlobalBounds));
  s.Origin = sf::Vec2(5, 10);
  println(V(s.Origin) + ' ' + R(s.GlobalBounds));
  s.Color = sf::Color(10, 20, 30);
  s.Move(sf::Vec2(1, 1));
  s.Rotate(-90);
  s.Scale = s.Scale * 2;
  println(V(s.Position) + ' ' + F(s.Rotation) + ' ' + V(s.Scale) + ' ' + C(s.Color));

  sf::Sprite copy = s;
  copy.TextureRect = sf::Rect(1, 1, 1, 1);
  copy.Color = sf::Color::Red;
  sf::Sprite assigned;
  assigned = copy;
  println(R(s.TextureRect) + ' ' + C(s.Color) + ' ' +
          R(assigned.TextureRect) + ' ' + C(assigned.Color) + ' ' + V(assigned.Position));
}
/* expect:
true 0,0,0,0 255,255,255,255
0,1,10,20 0,0,10,20
-1,0,-3,2
5,5,20,60
5,10 -5,-25,20,60
6,6 270 4,6 10,20,30,255
0,1,10,20 10,20,30,255 1,1,1,1 255,0,0,255 6,6
*/
