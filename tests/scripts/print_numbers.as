// Numbers: int and float have overloads; a double literal converts to float; bool and
// the small integer types go through the any-value overload or convert to int.
void main() {
  print(42);
  println();
  println(-7);
  println(0.1f);
  println(1e10f);
  println(1.0f / 3.0f);
  print(1.5f);
  print(" ");
  println(100000.0f);
  println(true);
  println(false);
  println(2.5);
  int8 a = -8;
  uint16 b = 60000;
  println(a);
  println(b);
}
/* expect:
42
-7
0.1
1e+10
0.333333
1.5 100000
true
false
2.5
-8
60000
*/
