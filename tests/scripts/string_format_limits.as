// The format functions where the SDK add-on overran its buffer: long fixed-point numbers
// come out whole, widths and precisions up to 10000 are honoured, larger ones raise a
// script exception, and option texts holding printf conversions are only letters.
funcdef string Formatted();

void Show(Formatted@ format) {
  try {
    string text = format();
    // Long texts by their length, start and end.
    if (text.length() > 60)
      text = text.length() + ': ' + text.substr(0, 24) + '...' + text.substr(text.length() - 8);
    println('[' + text + ']');
  } catch {
    println(getExceptionInfo());
  }
}

void main() {
  Show(function() { return formatFloat(1e300); });
  Show(function() { return formatFloat(1e308, '', 0, 400); });
  Show(function() { return formatFloat(-1e308, '0', 400, 0); });
  Show(function() { return formatFloat(-1e308, 'l', 400, 0); });
  Show(function() { return formatFloat(parseFloat('5e-324'), 'e', 0, 760); });
  Show(function() { return formatInt(-1, '0', 10000); });
  Show(function() { return formatUInt(255, 'lH', 10000); });
  Show(function() { return formatFloat(1.5, '', 0, 10000); });
  Show(function() { return formatInt(5, '%s%s%s%n', 3); });
  Show(function() { return formatUInt(18446744073709551615, '0xXbBoO', 70); });
  Show(function() { return formatFloat(parseFloat('nan'), '-+ 0eE', 7, 3); });
  Show(function() { return formatFloat(parseFloat('-inf'), '+0E', 7, 10000); });

  Show(function() { return formatInt(1, '', 4294967266); });
  Show(function() { return formatInt(1, '', 2147483647); });
  Show(function() { return formatInt(1, '', 10001); });
  Show(function() { return formatUInt(1, 'h', 4294967295); });
  Show(function() { return formatFloat(-1e308, '0', 4294967290, 0); });
  Show(function() { return formatFloat(1e308, '', 10001, 10001); });
  Show(function() { return formatFloat(1.5, '', 0, 2147483647); });
  Show(function() { return formatFloat(1, '%n', 0, 4294967246); });
  Show(function() { return formatFloat(parseFloat('inf'), '+0e', 0, 4294967295); });
  println('still running');
}
/* expect:
[301: 100000000000000005250476...00540160]
[710: 100000000000000001097906...00000000]
[400: -00000000000000000000000...23118336]
[400: -10000000000000000109790...        ]
[767: 4.9406564584124654417656...000e-324]
[10000: -00000000000000000000000...00000001]
[10000: FF                      ...        ]
[10002: 1.5000000000000000000000...00000000]
[  5]
[70: 000000000000000000000000...09551615]
[   +nan]
[   -INF]
formatInt: the width is too large
formatInt: the width is too large
formatInt: the width is too large
formatUInt: the width is too large
formatFloat: the width is too large
formatFloat: the width is too large
formatFloat: the precision is too large
formatFloat: the precision is too large
formatFloat: the precision is too large
still running
*/
