// The dictionary from a script: an initialisation list of every kind of value, each read
// back through get and through d[key] with its conversions, the keys in order, copies
// that are independent, and what a const dictionary raises for a missing key.
enum Colour { Red, Green = 5 }
class Box {
  int n;
  Box() {}
  Box(int n) { this.n = n; }
}

void main() {
  Box shared(3);
  dictionary d = {{'int', 42}, {'float', 2.5}, {'text', 'hello'}, {'yes', true},
                  {'colour', Green}, {'box', @shared}, {'copy', shared}};
  println('' + d.getSize() + ' ' + d.isEmpty() + ' ' + d.exists('int') + ' ' + d.exists('x'));
  array<string>@ keys = d.getKeys();
  println(join(keys, ','));

  int64 i;
  double f;
  string s;
  bool b = false;
  println('' + d.get('int', i) + ' ' + i + ' ' + d.get('float', f) + ' ' + f + ' ' +
          d.get('text', s) + ' ' + s + ' ' + d.get('yes', b) + ' ' + b);
  // Numbers convert between int64 and double; a text is no number.
  println('' + d.get('float', i) + ' ' + i + ' ' + d.get('int', f) + ' ' + f + ' ' +
          d.get('text', i) + ' ' + d.get('missing', i));
  println('' + int(d['int']) + ' ' + double(d['float']) + ' ' + string(d['text']) + ' ' +
          bool(d['yes']) + ' ' + int(d['colour']));

  // A handle gives the same object; a value held by value is a copy.
  Box@ h = cast<Box>(d['box']);
  Box@ k = cast<Box>(d['copy']);
  shared.n = 4;
  println('' + (h is shared) + ' ' + h.n + ' ' + (k is shared) + ' ' + k.n);
  Box into;
  println('' + d.get('copy', into) + ' ' + into.n + ' ' + d.get('text', into));

  dictionary e = d;
  e['int'] = 7;
  e.delete('text');
  println('' + int(d['int']) + ' ' + int(e['int']) + ' ' + d.exists('text') + ' ' +
          e.exists('text') + ' ' + e.delete('text'));
  d = d;  // to itself: nothing changes
  println('' + d.getSize());

  dictionaryValue v = d['text'];
  v = 1.5;
  println(string(d['text']) + ' ' + double(v));
  d['new'] = 'made';  // d[key] makes a missing key
  println('' + d.getSize() + ' ' + string(d['new']));
  d.deleteAll();
  println('' + d.getSize() + ' ' + d.isEmpty() + ' ' + d.getKeys().length());

  const dictionary@ frozen = e;
  try {
    int n = int(frozen['absent']);
  } catch {
    println(getExceptionInfo());
  }
  dictionary@ nothing;
  try {
    nothing.set('a', 1);
  } catch {
    println(getExceptionInfo());
  }
}
/* expect:
7 false true false
box,colour,copy,float,int,text,yes
true 42 true 2.5 true hello true true
true 2 true 42 false false
42 2.5 hello true 5
true 4 false 3
true 3 false
42 7 true false false
7
hello 1.5
8 made
0 true 0
Invalid access to non-existing value
Null pointer access
*/
