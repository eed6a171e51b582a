// Ranges whose start plus count wraps around 32 bits, and arrays too large to make: the
// range is cut at the end or refused with a script exception, the array stays as it was,
// and a try/catch around a too large array catches it and goes on.
string J(const array<int>&in a) {
  string s = "[";
  for (uint i = 0; i < a.length(); i++) s += (i > 0 ? "," : "") + a[i];
  return s + "]";
}

void main() {
  array<int> a = {1, 2, 3, 4, 5};
  a.removeRange(1, 4294967295);
  println(J(a));
  array<string> s = {"a", "b", "c"};
  s.removeRange(2, 4294967294);
  println(s.length() + " " + s[0] + s[1]);

  array<uint> starts = {4294967295, 4294967294, 4294967290, 2147483648, 2, 0};
  array<uint> counts = {3, 4, 8, 2, 2147483647, 4294967295};
  for (uint i = 0; i < starts.length(); i++) {
    array<int> n = {5, 4, 3, 2, 1};
    array<string> t = {"e", "d", "c", "b", "a"};
    string line = starts[i] + "," + counts[i] + ":";
    try { n.sortAsc(starts[i], counts[i]); line += " sorted"; } catch { line += " " + getExceptionInfo(); }
    try { n.sortDesc(starts[i], counts[i]); line += " sorted"; } catch { line += " " + getExceptionInfo(); }
    try { t.sortAsc(starts[i], counts[i]); line += " sorted"; } catch { line += " " + getExceptionInfo(); }
    try { n.sort(function(x, y) { return x < y; }, starts[i], counts[i]); line += " " + J(n); } catch { line += " " + getExceptionInfo(); }
    println(line);
  }

  try { array<int> z(4294967295); println("made"); } catch { println(getExceptionInfo()); }
  try { array<int> z(1073741824); println("made"); } catch { println(getExceptionInfo()); }
  try { array<double> z(4294967295, 1.5); println("made"); } catch { println(getExceptionInfo()); }
  try { array<int>@ z = array<int>(4294967295); println("made"); } catch { println(getExceptionInfo()); }
  try { array<string> z(4294967295); println("made"); } catch { println(getExceptionInfo()); }
  println("after");
}
/* expect:
[1]
2 ab
4294967295,3: Index out of bounds Index out of bounds Index out of bounds Index out of bounds
4294967294,4: Index out of bounds Index out of bounds Index out of bounds Index out of bounds
4294967290,8: Index out of bounds Index out of bounds Index out of bounds Index out of bounds
2147483648,2: Index out of bounds Index out of bounds Index out of bounds Index out of bounds
2,2147483647: Index out of bounds Index out of bounds Index out of bounds [5,4,1,2,3]
0,4294967295: Index out of bounds Index out of bounds Index out of bounds [1,2,3,4,5]
Too large array size
Too large array size
Too large array size
Too large array size
Too large array size
after
*/
