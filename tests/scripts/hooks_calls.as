// Bound methods run in binding order; changes made during a call apply from the next.
class Counter {
  string name;
  int calls = 0;
  Counter(const string&in n) { name = n; }
  void Bind() { Hooks::Add("OnLevelEnd", "First"); Hooks::Add("OnLevelEnd", "Second"); }
  void First() {
    calls++;
    println(name + " first " + calls);
    if (calls == 1) late.Bind();
    if (calls == 2) Hooks::Remove("OnLevelEnd");  // the default: this object's first
  }
  void Second() { println(name + " second"); }
  void Unbind() { Hooks::Remove("OnLevelEnd", "Second"); }
}

class Late {
  void Bind() { Hooks::Add("OnLevelEnd", "Run"); }
  void Run() { println("late"); }
}

class Failing {
  void Bind() { Hooks::Add("OnLevelEnd", "Run"); }
  void Run() {
    println("failing starts");
    array<int> empty;
    empty[1] = 0;
    println("never");
  }
}

class Nested {
  void Bind() { Hooks::Add("OnCommand", "Run"); }
  void Run(const string&in input, const string&in name) {
    println("command " + input + " " + name);
    CallHook("OnLevelEnd");
  }
}

Late late;

void main() {
  Counter a("a");
  a.Bind();
  Failing f;
  f.Bind();
  println("-- call 1");
  CallHook("OnLevelEnd");
  println("-- call 2");
  CallHook("OnLevelEnd");
  println("-- call 3");
  a.Unbind();
  CallHook("OnLevelEnd");
  println("-- nested");
  Nested n;
  n.Bind();
  CallHook("OnCommand", "01", "TURN_LEFT");
}
/* expect:
-- call 1
a first 1
a second
failing starts
-- call 2
a first 2
a second
failing starts
late
-- call 3
failing starts
late
-- nested
command 01 TURN_LEFT
failing starts
late
*/
