// Random: one seed gives one sequence (these numbers hold for every standard library),
// both ends of Int are reached, a one-value range and the whole int range work, and
// min > max raises instead of guessing.
string Ints(int count, int min, int max) {
  string text;
  for (int i = 0; i < count; i++) text += (i > 0 ? ' ' : '') + Random::Int(min, max);
  return text;
}

void main() {
  Random::Seed(2024);
  string first = Ints(12, 1, 6);
  float f = Random::Float();
  Random::Seed(2024);
  println(first);
  println(first == Ints(12, 1, 6) ? 'same' : 'different');
  println(f == Random::Float() ? 'same' : 'different');
  println(Ints(3, -1000000000, 1000000000));
  println(Ints(3, -2147483648, 2147483647));
  println(Ints(2, 7, 7));
  bool low = false, high = false, outside = false;
  for (int i = 0; i < 1000; i++) {
    int n = Random::Int(-2, 2);
    low = low || n == -2;
    high = high || n == 2;
    outside = outside || n < -2 || n > 2;
    float x = Random::Float();
    outside = outside || x < 0 || x >= 1;
  }
  println('' + low + ' ' + high + ' ' + outside);
  try {
    Random::Int(3, 2);
  } catch {
    println(getExceptionInfo());
  }
}
/* expect:
3 3 5 3 4 3 5 6 6 4 6 5
same
same
417595977 -81996991 -124282913
-112331867 1005078012 -222067727
7 7
true true false
Random::Int: min (3) is greater than max (2)
*/
