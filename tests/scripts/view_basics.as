// sf::View: construction, properties, Move, Rotate, Zoom and copies.
string F(float v) {
  v = floor(v * 1000 + 0.5) / 1000;
  if (v == 0) v = 0;
  return '' + v;
}
string V(const sf::Vec2&in v) { return F(v.X) + ',' + F(v.Y); }
string R(const sf::Rect&in r) {
  return F(r.Left) + ',' + F(r.Top) + ',' + F(r.Width) + ',' + F(r.Height);
}
string D(const sf::View&in v) {
  return 'center ' + V(v.Center) + ' size ' + V(v.Size) + ' rotation ' +
         F(v.Rotation) + ' viewport ' + R(v.Viewport);
}

void main() {
  sf::View byDefault;
  println(D(byDefault));
  sf::View screen(sf::Rect(0, 0, 800, 600));
  println(D(screen));
  println(D(sf::View(sf::Vec2(1, 2), sf::Vec2(3, 4))));

  screen.Zoom(2);
  print(V(screen.Size) + ' ');
  screen.Zoom(0.5);
  println(V(screen.Size));

  sf::View turned;
  turned.Rotate(-90);
  print(F(turned.Rotation) + ' ');
  turned.Rotate(100);
  print(F(turned.Rotation) + ' ');
  turned.Rotation = 725;
  println(F(turned.Rotation));

  sf::View moved;
  moved.Move(sf::Vec2(3, 4));
  moved.Move(sf::Vec2(3, 4));
  println(V(moved.Center));

  moved.Center = sf::Vec2(-1, 1);
  moved.Size = sf::Vec2(10, 20);
  moved.Viewport = sf::Rect(0.5, 0, 0.5, 1);
  println(D(moved));

  // Views are values: a copy changes on its own.
  sf::View copy = moved;
  copy.Move(sf::Vec2(1, 0));
  println(V(moved.Center) + ' ' + V(copy.Center));
  sf::View assigned;
  (assigned = copy).Zoom(2);
  println(V(assigned.Size) + ' ' + V(copy.Size) + ' ' + R(assigned.Viewport));
}
/* expect:
center 500,500 size 1000,1000 rotation 0 viewport 0,0,1,1
center 400,300 size 800,600 rotation 0 viewport 0,0,1,1
center 1,2 size 3,4 rotation 0 viewport 0,0,1,1
1600,1200 800,600
270 10 5
506,508
center -1,1 size 10,20 rotation 0 viewport 0.5,0,0.5,1
-1,1 0,1
20,40 10,20 0.5,0,0.5,1
*/
