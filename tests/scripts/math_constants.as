// The angle constants are the single-precision numbers they are documented as, and the
// math add-on's float functions are what scripts get.
void main() {
  // By bit pattern: 3.1415927410125732421875, 1.57079637050628662109375 (pi / 2),
  // 57.2957763671875 (one unit below the float nearest 180 / pi), 0.0174532923847436904907.
  println(fpToIEEE(PI) == 1078530011);
  println(fpToIEEE(PI2) == 1070141403);
  println(fpToIEEE(RAD2DEG) == 1113927392);
  println(fpToIEEE(DEG2RAD) == 1016003125);
  println(PI2 * 2 == PI);
  println(180 * DEG2RAD == PI);
  // One unit in the last place either way of 180.
  float degrees = PI * RAD2DEG;
  println(degrees == 180 || degrees == fpFromIEEE(fpToIEEE(180.0f) + 1) ||
          degrees == fpFromIEEE(fpToIEEE(180.0f) - 1));
  println(90 * DEG2RAD == PI2);
  println(fraction(-1.25f));
  println(fraction(2.75f));
  println(abs(-3.5f));
  println(floor(-1.5f));
  println(ceil(-1.5f));
  println(sqrt(2.0f) == 1.41421354f);
  println(closeTo(cos(PI), -1.0f));
  println(closeTo(atan2(1.0f, 1.0f) * RAD2DEG, 45.0f));
}
/* expect:
true
true
true
true
true
true
true
true
-0.25
0.75
3.5
-2
-1
true
true
true
*/
