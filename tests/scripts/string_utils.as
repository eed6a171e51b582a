// split and join: empty pieces kept, delimiters of several characters, and an empty
// delimiter refused instead of splitting for ever.
string Show(const array<string>@ pieces) {
  return pieces.length() + ':[' + join(pieces, '|') + ']';
}

void main() {
  println(Show('a,b,,c'.split(',')));
  println(Show('a--b--'.split('--')));
  println(Show(''.split(',')));
  println(Show('no delimiter'.split(';')));
  println(Show(',,'.split(',')));
  array<string> none;
  println('[' + join(none, ',') + '] [' + join({'x'}, ',') + '] [' + join({'x', 'y'}, '') + ']');
  try {
    'abc'.split('');
  } catch {
    println(getExceptionInfo());
  }
  string big;
  for (int i = 0; i < 20000; i++) big += 'a,';
  println(big.split(',').length());
}
/* expect:
4:[a|b||c]
3:[a|b|]
1:[]
1:[no delimiter]
3:[||]
[] [x] [xy]
split: the delimiter is empty
20001
*/
