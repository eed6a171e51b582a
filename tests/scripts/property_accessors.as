// get_X/set_X pairs read and write as properties, in script classes as well.
class Box {
  private int stored = 1;
  int get_Size() const { return stored; }
  void set_Size(int v) { stored = v * 2; }
}

void main() {
  Box b;
  b.Size = 21;
  println(b.Size);
}

/* expect:
42
*/
