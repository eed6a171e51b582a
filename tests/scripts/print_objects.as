// Objects print what their ToString returns, or their type and address.
class Plain {
  int x = 1;
}

class Named {
  string name;
  Named(const string&in n) { name = n; }
  string ToString() const { return "Named(" + name + ")"; }
}

class Derived : Named {
  Derived() { super("derived"); }
  string ToString() const override { return "Derived!"; }
}

class Failing {
  string ToString() const {
    array<int> a;
    return "" + a[3];
  }
}

void main() {
  Plain p;
  println(p);
  Plain@ ph = p;
  println(ph);
  println(@ph);
  Named n("x");
  println(n);
  Named@ nh = n;
  println(@nh);
  Named@ none;
  println(@none);
  Named@ viaBase = Derived();
  println(viaBase);
  print("[");
  print(Failing());
  println("]");
  array<int> numbers = {1, 2};
  println(numbers);
}
/* expect:
Plain[SO]{ADDR}
Plain[SO]{ADDR}
@Plain[SO]{ADDR}
Named(x)
Named(x)
null
Derived!
[]
array{ADDR}
*/
