// sf::Text with no default font (none is set here): string, size, style, colour,
// transform, copies and SetFont(null).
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
  sf::Text empty;
  println('' + (empty.get_Font() is null) + ' ' + empty.get_CharacterSize() + ' [' +
          empty.get_String() + '] ' + empty.get_Style() + ' ' + C(empty.get_Color()));
  sf::Text t('hello');
  println(t.get_String() + ' ' + t.get_CharacterSize() + ' ' + (t.get_Font() is null));
  t.set_String('abc');
  t.set_CharacterSize(12);
  t.set_Color(sf::Color::Yellow);
  println(t.get_String() + ' ' + t.get_CharacterSize() + ' ' + C(t.get_Color()));

  println('' + int(sf::Text::Regular) + int(sf::Text::Bold) + int(sf::Text::Italic) +
          int(sf::Text::Underlined) + int(sf::Text::StrikeThrough));
  t.set_Style(sf::Text::Bold | sf::Text::Underlined);
  println(t.get_Style());

  // Without a font there are no glyphs and so no extent.
  println(R(t.get_LocalBounds()) + ' ' + R(t.get_GlobalBounds()));

  t.Move(sf::Vec2(3, 4));
  t.Move(sf::Vec2(3, 4));
  t.Rotate(370);
  t.set_Origin(sf::Vec2(1, 2));
  t.set_Scale(sf::Vec2(2, 2));
  t.set_Scale(t.get_Scale() * sf::Vec2(1.5, 0.5));
  println(V(t.get_Position()) + ' ' + F(t.get_Rotation()) + ' ' + V(t.get_Origin()) + ' ' +
          V(t.get_Scale()));

  sf::Text copy = t;
  copy.set_String('x');
  sf::Text assigned;
  assigned = copy;
  assigned.set_Style(sf::Text::Italic);
  println(t.get_String() + ' ' + copy.get_String() + ' ' + assigned.get_String() + ' ' +
          t.get_Style() + ' ' + assigned.get_Style() + ' ' + V(assigned.get_Position()));

  try {
    t.SetFont(null);
  } catch {
    println(getExceptionInfo());
  }
}
/* expect:
true 30 [] 0 255,255,255,255
hello 30 true
abc 12 255,255,0,255
01248
5
0,0,0,0 0,0,0,0
6,8 10 1,2 3,1
abc x x 5 2 6,8
SetFont: the font is null
*/
