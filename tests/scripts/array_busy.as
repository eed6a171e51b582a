// A callback run by a sort or a search (opCmp, opEquals, a sort predicate) cannot change
// the size or order of the array being sorted or searched: the change raises in the
// callback and again in the caller once the operation is over, and the array keeps all its
// elements. Reading it, storing a handle into it, changing other arrays, and dropping the
// last handle to it stay allowed.
class G {
  int v;
  G() {}
  G(int x) { v = x; }
  int opCmp(const G&in o) const { Change(); return v - o.v; }
  bool opEquals(const G&in o) const { Change(); return v == o.v; }
}

array<G> values;
array<G@> handles;
array<int> ints;
int change = -1;

// The change a callback tries: one per method that could move or free elements.
void Change() {
  if (change == 0) values.resize(0);
  if (change == 1) handles.resize(0);
  if (change == 2) for (int i = 0; i < 100; i++) values.insertLast(G(i));
  if (change == 3) @handles[0] = null;
  if (change == 4) values.sortDesc();
  if (change == 5) values = array<G>();
}

// Every changing method, on the int array while a predicate runs.
void ChangeInts(int k) {
  if (k == 0) ints.resize(1);
  if (k == 1) ints.reserve(1000);
  if (k == 2) ints.insertAt(0, 7);
  if (k == 3) { array<int> more = {8}; ints.insertAt(0, more); }
  if (k == 4) ints.insertLast(9);
  if (k == 5) ints.removeAt(0);
  if (k == 6) ints.removeLast();
  if (k == 7) ints.removeRange(0, 2);
  if (k == 8) ints.reverse();
  if (k == 9) ints.sortAsc(0, 2);
  if (k == 10) ints.sort(function(a, b) { return a < b; });
  if (k == 11) ints = array<int>();
}

int intChange = -1;
bool ChangingLess(const int&in a, const int&in b) { ChangeInts(intChange); return a < b; }

array<int> seen;
bool LoggingLess(const int&in a, const int&in b) { seen.insertLast(ints.find(a)); return a < b; }

int Sum(const array<G>&in a) { int s = 0; for (uint i = 0; i < a.length(); i++) s += a[i].v; return s; }
int Sum(const array<G@>&in a) { int s = 0; for (uint i = 0; i < a.length(); i++) s += a[i] is null ? 1000 : a[i].v; return s; }

void Fill() {
  values.resize(0);
  handles.resize(0);
  for (int i = 0; i < 20; i++) { values.insertLast(G(20 - i)); handles.insertLast(G(20 - i)); }
}

void Try(const string&in what, int which) {
  Fill();
  change = which;
  string line = what + ":";
  try {
    if (which == 1 || which == 3) handles.sortAsc(); else values.sortAsc();
    line += " finished";
  } catch {
    line += " " + getExceptionInfo();
  }
  change = -1;
  println(line + " (" + values.length() + " " + Sum(values) + ", " + handles.length() + " " + Sum(handles) + ")");
}

class D { int v; D() {} D(int x) { v = x; } int opCmp(const D&in o) const { @droppedD = null; return v - o.v; } }
array<D>@ droppedD;

void main() {
  Try("resize values", 0);
  Try("resize handles", 1);
  Try("grow values", 2);
  Try("store a null handle", 3);  // the sorted copy is assigned over the stored handle
  println("sorted " + handles[0].v + " to " + handles[19].v);
  Try("nested sort", 4);
  Try("assign over", 5);

  for (int k = 0; k <= 11; k++) {
    ints = {5, 1, 4, 2, 3};
    string line = "predicate change " + k + ":";
    intChange = k;
    try { ints.sort(ChangingLess); line += " finished"; } catch { line += " " + getExceptionInfo(); }
    string shown;
    for (uint i = 0; i < ints.length(); i++) shown += ints[i];
    println(line + " " + shown);
  }

  Fill();
  change = 0;
  try { println(values.find(G(99))); } catch { println("find: " + getExceptionInfo()); }
  change = 1;
  try { println(handles.find(G(99))); } catch { println("find handles: " + getExceptionInfo()); }
  change = 3;
  println("find storing a null handle: " + handles.find(G(5)) + " " + Sum(handles));
  Fill();
  change = 0;
  array<G> copy = values;
  try { println(values == copy); } catch { println("compare: " + getExceptionInfo()); }
  try { println(copy == values); } catch { println("compare other side: " + getExceptionInfo()); }
  change = -1;
  println(values.length() + " " + copy.length() + " " + (values == copy));

  // Reads during a sort, and changes to other arrays, are fine.
  ints = {3, 1, 2};
  ints.sort(LoggingLess);
  println(ints[0] + "," + ints[1] + "," + ints[2] + " after " + seen.length() + " comparisons");

  @droppedD = array<D>();
  for (int i = 0; i < 10; i++) droppedD.insertLast(D(10 - i));
  droppedD.sortAsc();
  println(droppedD is null ? "dropped during the sort" : "still held");
}
/* expect:
resize values: Cannot change an array while it is sorted or searched (20 210, 20 210)
resize handles: Cannot change an array while it is sorted or searched (20 210, 20 210)
grow values: Cannot change an array while it is sorted or searched (20 210, 20 210)
store a null handle: finished (20 210, 20 210)
sorted 1 to 20
nested sort: Cannot change an array while it is sorted or searched (20 210, 20 210)
assign over: Cannot change an array while it is sorted or searched (20 210, 20 210)
predicate change 0: Cannot change an array while it is sorted or searched 51423
predicate change 1: Cannot change an array while it is sorted or searched 51423
predicate change 2: Cannot change an array while it is sorted or searched 51423
predicate change 3: Cannot change an array while it is sorted or searched 51423
predicate change 4: Cannot change an array while it is sorted or searched 51423
predicate change 5: Cannot change an array while it is sorted or searched 51423
predicate change 6: Cannot change an array while it is sorted or searched 51423
predicate change 7: Cannot change an array while it is sorted or searched 51423
predicate change 8: Cannot change an array while it is sorted or searched 51423
predicate change 9: Cannot change an array while it is sorted or searched 51423
predicate change 10: Cannot change an array while it is sorted or searched 51423
predicate change 11: Cannot change an array while it is sorted or searched 51423
find: Cannot change an array while it is sorted or searched
find handles: Cannot change an array while it is sorted or searched
find storing a null handle: 15 1190
compare: Cannot change an array while it is sorted or searched
compare other side: Cannot change an array while it is sorted or searched
20 20 true
1,2,3 after 3 comparisons
dropped during the sort
*/
