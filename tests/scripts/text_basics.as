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
  println('' + (empty.Font is null) + ' ' + empty.CharacterSize + ' [' +
          empty.String + '] ' + empty.Style + ' ' + C(empty.Color));
  sf::Text t('hello');
  println(t.String + ' ' + t.CharacterSize + ' ' + (t.Font is null));
  t.String = 'abc';
  t.CharacterSize = 12;
  t.Color = sf::Color::Yellow;
  println(t.String + ' ' + t.CharacterSize + ' ' + C(t.Color));
  // Sizes whose glyphs no texture could hold are refused; the text keeps its size.
  t.CharacterSize = 4096;
  try {
    t.CharacterSize = 100000;
  } catch {
    println(getExceptionInfo() + ' ' + t.CharacterSize);
  }
  t.CharacterSize = 12;

  println('' + int(sf::Text::Regular) + int(sf::Text::Bold) + int(sf::Text::Italic) +
          int(sf::Text::Underlined) + int(sf::Text::StrikeThrough));
  t.Style = sf::Text::Bold | sf::Text::Underlined;
  println(t.Style);

  // Without a font there are no glyphs and so no extent.
  println(R(t.LocalBounds) + ' ' + R(t.GlobalBounds));

  t.Move(sf::Vec2(3, 4));
  t.Move(sf::Vec2(3, 4));
  t.Rotate(370);
  t.Origin = sf::Vec2(1, 2);
  t.Scale = sf::Vec2(2, 2);
  t.Scale = t.Scale * sf::Vec2(1.5, 0.5);
  println(V(t.Position) + ' ' + F(t.Rotation) + ' ' + V(t.Origin) + ' ' + V(t.Scale));

  sf::Text copy = t;
  copy.String = 'x';
  sf::Text assigned;
  assigned = copy;
  assigned.Style = sf::Text::Italic;
  println(t.String + ' ' + copy.String + ' ' + assigned.String + ' ' +
          t.Style + ' ' + assigned.Style + ' ' + V(assigned.Position));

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
Too large character size 4096
01248
5
0,0,0,0 0,0,0,0
6,8 10 1,2 3,1
abc x x 5 2 6,8
SetFont: the font is null
*/
