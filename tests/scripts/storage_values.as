// The Storage namespace from a script: every kind of value back by value, the fallbacks of
// a missing key and of another kind, and what JSON cannot hold refused with a message.
string YesNo(bool b) { return b ? 'yes' : 'no'; }

void main() {
  println(YesNo(Storage::Has('name')) + ' [' + Storage::GetString('name') + '] ' +
          Storage::GetString('name', 'nobody'));
  Storage::SetString('name', 'Ro "bot"');
  Storage::SetInt('best', 9007199254740993);
  Storage::SetFloat('time', 12.25);
  Storage::SetBool('muted', true);
  println(YesNo(Storage::Has('name')) + ' ' + Storage::GetString('name'));
  int64 best = Storage::GetInt('best');
  println('' + best);
  double time = Storage::GetFloat('time');
  println('' + time);
  println(YesNo(Storage::GetBool('muted')));
  // Another kind, or nothing there: the fallback.
  println('' + Storage::GetInt('name', -1) + ' ' + Storage::GetFloat('muted', 0.5) + ' ' +
          YesNo(Storage::GetBool('best', false)) + ' [' + Storage::GetString('best') + '] ' +
          Storage::GetInt('nothing'));
  Storage::Remove('name');
  Storage::Remove('name');
  println(YesNo(Storage::Has('name')));
  try {
    double big = 1e308;
    Storage::SetFloat('x', big * 10);
  } catch {
    println(getExceptionInfo());
  }
  try {
    string bad = 'a';
    bad[0] = 0xff;
    Storage::SetString(bad, 'x');
  } catch {
    println(getExceptionInfo());
  }
  println(YesNo(Storage::Has('x')));
}
/* expect:
no [] nobody
yes Ro "bot"
9007199254740993
12.25
yes
-1 0.5 no [] 0
no
Storage.SetFloat: NaN and infinities cannot be saved
Storage: the key is not valid UTF-8
no
*/
