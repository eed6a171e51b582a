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
  println('' + (s.get_Texture() is null) + ' ' + R(s.get_TextureRect()) + ' ' + C(s.get_Color()));

  // Each field is truncated toward zero.
  s.set_TextureRect(sf::Rect(0.9, 1.5, 10.7, 20.2));
  println(R(s.get_TextureRect()) + ' ' + R(s.get_LocalBounds()));
  s.set_TextureRect(sf::Rect(-1.7, -0.2, -3.9, 2.99));
  println(R(s.get_TextureRect()));
  s.set_TextureRect(sf::Rect(0, 1, 10, 20));

  s.set_Position(sf::Vec2(5, 5));
  s.set_Scale(sf::Vec2(2, 3));
  println(R(s.get_GlobalBounds()));
  s.set_Origin(sf::Vec2(5, 10));
  println(V(s.get_Origin()) + ' ' + R(s.get_GlobalBounds()));
  s.set_Color(sf::Color(10, 20, 30));
  s.Move(sf::Vec2(1, 1));
  s.Rotate(-90);
  s.set_Scale(s.get_Scale() * 2);
  println(V(s.get_Position()) + ' ' + F(s.get_Rotation()) + ' ' + V(s.get_Scale()) + ' ' +
          C(s.get_Color()));

  sf::Sprite copy = s;
  copy.set_TextureRect(sf::Rect(1, 1, 1, 1));
  copy.set_Color(sf::Color::Red);
  sf::Sprite assigned;
  assigned = copy;
  println(R(s.get_TextureRect()) + ' ' + C(s.get_Color()) + ' ' +
          R(assigned.get_TextureRect()) + ' ' + C(assigned.get_Color()) + ' ' +
          V(assigned.get_Position()));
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
