// sf::Vec2 from scripts: every by-value result of its operators, the in-place forms and the
// references they return, equality, and the angle, length and dot product with their
// single-precision sums and double-precision root, atan2, cos and sin.
void show(const string&in label, const sf::Vec2&in v) {
  print(label + " = (");
  print(v.X);
  print(", ");
  print(v.Y);
  println(")");
}

void main() {
  sf::Vec2 zero;
  sf::Vec2 a(3, 4);
  sf::Vec2 b(1, -2);
  show("Vec2()", zero);
  show("Vec2(1.5, -2)", sf::Vec2(1.5f, -2));
  show("Vec2(a)", sf::Vec2(a));
  show("a + b", a + b);
  show("a - b", a - b);
  show("a * b", a * b);
  show("a / b", a / b);
  show("a * 0.5", a * 0.5f);
  show("a / 2", a / 2.0f);
  show("a / 0", a / 0.0f);
  show("a / (0, 1)", a / sf::Vec2(0, 1));

  sf::Vec2 c = a;
  c += b;
  show("c += b", c);
  c -= b;
  show("c -= b", c);
  c *= b;
  show("c *= b", c);
  c /= b;
  show("c /= b", c);
  c *= 3.0f;
  show("c *= 3", c);
  c /= 2.0f;
  show("c /= 2", c);
  sf::Vec2 d;
  sf::Vec2 e = (d = a);
  show("e = (d = a)", e);
  // The in-place forms return the object itself.
  ((d += b) *= 2.0f) /= sf::Vec2(4, 1);
  show("((d += b) *= 2) /= (4, 1)", d);
  ((d -= b) *= sf::Vec2(2, 2)) /= 2.0f;
  show("((d -= b) *= (2, 2)) /= 2", d);

  println(a == sf::Vec2(3, 4));
  println(a == sf::Vec2(3, 4.0001f));
  println(a != b);
  sf::Vec2 n = zero / 0.0f;
  println(n == n);

  println(zero.get_Angle());
  println(zero.get_Length());
  println(sf::Vec2(-1, 0).get_Angle());
  println(sf::Vec2(-1, 0).get_Angle() == PI);
  println(sf::Vec2(0, -1).get_Angle() == -PI2);
  println(sf::Vec2(3, 4).get_Length());
  // The squares are summed in single precision: they overflow or vanish there.
  println(sf::Vec2(1e20f, 1e20f).get_Length());
  println(sf::Vec2(1e-30f, 0).get_Length());
  // atan2 in double, rounded once: one unit in the last place from the float atan2's result.
  float angle = sf::Vec2(-50, -47).get_Angle();
  println(formatFloat(angle, "", 0, 9));
  println(fpToIEEE(angle) == 3222849139);

  sf::Vec2 v(3, 4);
  v.set_Length(10);
  show("(3, 4) Length = 10", v);
  v = zero;
  v.set_Length(5);
  show("(0, 0) Length = 5", v);
  v = sf::Vec2(1e-30f, 0);
  v.set_Length(1);
  show("(1e-30, 0) Length = 1", v);
  v = sf::Vec2(0, 2);
  v.set_Angle(0);
  show("(0, 2) Angle = 0", v);
  v = sf::Vec2(3, 4);
  v.set_Angle(PI);
  show("(3, 4) Angle = PI", v);
  v = zero;
  v.set_Angle(1);
  show("(0, 0) Angle = 1", v);
  // sin and cos in double, each rounded to single precision before scaling.
  v = sf::Vec2(1, 0);
  v.set_Angle(fpFromIEEE(uint(1036160861)));  // 0.0950000063
  println(formatFloat(v.Y, "", 0, 10));
  println(fpToIEEE(v.Y) == 1036141690);
  v = sf::Vec2(1, 0);
  v.set_Angle(fpFromIEEE(uint(1050220168)));  // 0.299000025
  println(formatFloat(v.X, "", 0, 9));
  println(fpToIEEE(v.X) == 1064608836);

  println(a.Dot(b));
  println(zero.Dot(a));
  float dot = sf::Vec2(1e20f, 1e20f).Dot(sf::Vec2(1e20f, -1e20f));
  println(dot != dot);
}
/* expect:
Vec2() = (0, 0)
Vec2(1.5, -2) = (1.5, -2)
Vec2(a) = (3, 4)
a + b = (4, 2)
a - b = (2, 6)
a * b = (3, -8)
a / b = (3, -2)
a * 0.5 = (1.5, 2)
a / 2 = (1.5, 2)
a / 0 = (inf, inf)
a / (0, 1) = (inf, 4)
c += b = (4, 2)
c -= b = (3, 4)
c *= b = (3, -8)
c /= b = (3, 4)
c *= 3 = (9, 12)
c /= 2 = (4.5, 6)
e = (d = a) = (3, 4)
((d += b) *= 2) /= (4, 1) = (2, 4)
((d -= b) *= (2, 2)) /= 2 = (1, 6)
true
false
true
false
0
0
3.14159
true
true
5
inf
0
-2.387112379
true
(3, 4) Length = 10 = (6, 8)
(0, 0) Length = 5 = (0, 0)
(1e-30, 0) Length = 1 = (1e-30, 0)
(0, 2) Angle = 0 = (2, 0)
(3, 4) Angle = PI = (-5, -4.37114e-07)
(0, 0) Angle = 1 = (0, 0)
0.0948571712
true
0.955631495
true
-5
0
true
*/
