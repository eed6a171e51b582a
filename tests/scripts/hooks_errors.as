// Wrong use of the Hooks functions raises in the calling script and binds nothing.
class Listener {
  void OnEnd() { println("OnEnd"); }
  void Other() {}
  void Over() {}
  void Over(int) {}
  void OnEndWithArg(int) {}

  void Try(const string&in what) {
    try {
      if (what == "add unknown hook") Hooks::Add("Nope", "OnEnd");
      if (what == "remove unknown hook") Hooks::Remove("Nope");
      if (what == "remove when none bound") Hooks::Remove("OnLevelEnd");
      if (what == "add missing method") Hooks::Add("OnLevelEnd", "Missing");
      if (what == "add overloaded method") Hooks::Add("OnLevelEnd", "Over");
      if (what == "add wrong signature") Hooks::Add("OnLevelEnd", "OnEndWithArg");
      if (what == "add") Hooks::Add("OnLevelEnd", "OnEnd");
      if (what == "remove missing method") Hooks::Remove("OnLevelEnd", "Missing");
      if (what == "remove unbound method") Hooks::Remove("OnLevelEnd", "Other");
      println(what + ": ok");
    } catch {
      println(what + ": " + getExceptionInfo());
    }
  }
}

void TryFromFunction(const string&in what) {
  try {
    if (what == "add") Hooks::Add("OnLevelEnd", "OnEnd");
    if (what == "remove") Hooks::Remove("OnLevelEnd");
    println(what + " from a function: ok");
  } catch {
    println(what + " from a function: " + getExceptionInfo());
  }
}

void main() {
  Listener l;
  l.Try("add unknown hook");
  l.Try("remove unknown hook");
  l.Try("remove when none bound");
  l.Try("add missing method");
  l.Try("add overloaded method");
  l.Try("add wrong signature");
  TryFromFunction("add");
  TryFromFunction("remove");
  CallHook("OnLevelEnd");
  println("-- nothing bound so far");
  l.Try("add");
  l.Try("remove missing method");
  l.Try("remove unbound method");
  Listener other;
  other.Try("remove when none bound");  // the hook has bindings, none of this object
  CallHook("OnLevelEnd");
}
/* expect:
add unknown hook: No such hook
remove unknown hook: No such hook
remove when none bound: No such hook registered
add missing method: No method 'Missing' in class 'Listener'
add overloaded method: More than one method 'Over' in class 'Listener'
add wrong signature: Invalid declaration for hook 'OnLevelEnd'
Expects void f()
add from a function: Hooks::Add must be called from a method of a script object
remove from a function: Hooks::Remove must be called from a method of a script object
-- nothing bound so far
add: ok
remove missing method: ok
remove unbound method: ok
remove when none bound: No such hook registered
OnEnd
*/
