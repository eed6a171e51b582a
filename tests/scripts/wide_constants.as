// 64-bit constants whose bits are 0x8000000000000000 keep their value when the script
// is loaded (a copy through bytecode would turn them into 0).
int64 smallest = -9223372036854775807 - 1;
const double negativeZero = -0.0;

class Limits {
  uint64 Half() const { return 9223372036854775808; }
}

void main() {
  println(formatInt(smallest));
  println(formatInt(-9223372036854775807 - 1, 'H'));
  Limits l;
  println(formatUInt(l.Half()));
  println(formatFloat(negativeZero, '', 0, 1));
  println(formatInt(smallest + 1));
}
/* expect:
-9223372036854775808
8000000000000000
9223372036854775808
-0.0
-9223372036854775807
*/
