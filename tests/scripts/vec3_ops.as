// sf::Vec3 from scripts: every by-value result is a Vec3, the in-place forms, equality on
// all three components, and an angle that ignores Z but a length that does not.
void show(const string&in label, const sf::Vec3&in v) {
  print(label + " = (");
  print(v.X);
  print(", ");
  print(v.Y);
  print(", ");
  print(v.Z);
  println(")");
}

void main() {
  sf::Vec3 zero;
  sf::Vec3 a(1, 2, 3);
  sf::Vec3 one(1, 1, 1);
  sf::Vec3 b(2, -4, 0.5f);
  show("Vec3()", zero);
  show("Vec3(a)", sf::Vec3(a));
  show("a + (1, 1, 1)", a + one);
  show("a - b", a - b);
  show("a * b", a * b);
  show("a / b", a / b);
  show("a * 2", a * 2.0f);
  show("a / 4", a / 4.0f);
  show("a / (1, 0, -0)", a / sf::Vec3(1, 0, -0.0f));

  sf::Vec3 c = a;
  c += b;
  show("c += b", c);
  c -= b;
  show("c -= b", c);
  c *= b;
  show("c *= b", c);
  c /= b;
  show("c /= b", c);
  c *= 2.0f;
  show("c *= 2", c);
  c /= 8.0f;
  show("c /= 8", c);
  sf::Vec3 d;
  (((d = a) += one) *= 3.0f) /= sf::Vec3(2, 3, 4);
  show("(((d = a) += 1) *= 3) /= (2, 3, 4)", d);
  ((d -= one) *= sf::Vec3(4, 4, 4)) /= 2.0f;
  show("((d -= 1) *= (4, 4, 4)) /= 2", d);

  println(a == sf::Vec3(1, 2, 3));
  println(a == sf::Vec3(1, 2, 4));
  println(a != sf::Vec3(0, 2, 3));

  println(zero.get_Angle());
  println(zero.get_Length());
  println(sf::Vec3(0, 1, 100).get_Angle() == PI2);
  println(sf::Vec3(2, 3, 6).get_Length());
  // Z counts in the length, and its square overflows in single precision.
  println(sf::Vec3(0, 0, 1e20f).get_Length());

  sf::Vec3 v(0, 0, 2);
  v.set_Angle(0);
  show("(0, 0, 2) Angle = 0", v);
  v = sf::Vec3(3, 4, 12);
  v.set_Angle(PI2);
  show("(3, 4, 12) Angle = PI2", v);
  v = sf::Vec3(2, 3, 6);
  v.set_Length(14);
  show("(2, 3, 6) Length = 14", v);
  v = zero;
  v.set_Length(3);
  v.set_Angle(1);
  show("(0, 0, 0) Length = 3, Angle = 1", v);

  println(a.Dot(b));
  println(a.Dot(zero));
}
/* expect:
Vec3() = (0, 0, 0)
Vec3(a) = (1, 2, 3)
a + (1, 1, 1) = (2, 3, 4)
a - b = (-1, 6, 2.5)
a * b = (2, -8, 1.5)
a / b = (0.5, -0.5, 6)
a * 2 = (2, 4, 6)
a / 4 = (0.25, 0.5, 0.75)
a / (1, 0, -0) = (1, inf, -inf)
c += b = (3, -2, 3.5)
c -= b = (1, 2, 3)
c *= b = (2, -8, 1.5)
c /= b = (1, 2, 3)
c *= 2 = (2, 4, 6)
c /= 8 = (0.25, 0.5, 0.75)
(((d = a) += 1) *= 3) /= (2, 3, 4) = (3, 3, 3)
((d -= 1) *= (4, 4, 4)) /= 2 = (4, 4, 4)
true
false
true
0
0
true
7
inf
(0, 0, 2) Angle = 0 = (2, 0, 2)
(3, 4, 12) Angle = PI2 = (-5.68248e-07, 13, 12)
(2, 3, 6) Length = 14 = (4, 6, 12)
(0, 0, 0) Length = 3, Angle = 1 = (0, 0, 0)
-4.5
0
*/
