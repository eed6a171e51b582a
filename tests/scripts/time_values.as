// Timespan and Timestamp from scripts: the Time constructors of spans and their rounding,
// the span's properties and text form, comparisons, and stamp arithmetic (every by-value
// result). The calendar function is tested natively, in a fixed time zone.
void count(const string&in label, const Timespan&in span) {
  println(label + " = " + formatInt(span.get_Count()));
}

void main() {
  Timespan fresh;
  count("Timespan()", fresh);
  count("Seconds(1.5)", Time::Seconds(1.5f));
  // The product is rounded to single precision before it is truncated.
  count("Seconds(0.1)", Time::Seconds(0.1f));
  count("Seconds(-2.7e-9)", Time::Seconds(-2.7e-9f));
  count("Seconds(1e10)", Time::Seconds(1e10f));
  count("Milliseconds(-2)", Time::Milliseconds(-2));
  count("Milliseconds(9223372036855)", Time::Milliseconds(9223372036855));
  count("Nanoseconds(-7)", Time::Nanoseconds(-7));

  Timespan s = Time::Nanoseconds(-1999999);
  println(formatInt(s.get_Milliseconds()));
  println(formatInt(Time::Nanoseconds(1999999).get_Milliseconds()));
  println(formatInt(s.get_Nanoseconds()));
  println(Time::Nanoseconds(1500000000).get_Seconds());
  // Count to float first, then the quotient in single precision.
  float seconds = Time::Nanoseconds(16781361).get_Seconds();
  println(formatFloat(seconds, "", 0, 10));
  println(fpToIEEE(seconds) == 1015642384);

  println(string(Time::Nanoseconds(1500000)));
  println(Time::Nanoseconds(1500000).ToString());
  println(Time::Nanoseconds(1500000));
  println(Time::Nanoseconds(1000));
  println(Time::Nanoseconds(1001));
  println(Time::Seconds(90));
  println(Time::Seconds(7200));
  println(Time::Nanoseconds(-5));

  println(Time::Nanoseconds(-1) < Time::Nanoseconds(1));
  println(Time::Nanoseconds(2) > Time::Nanoseconds(1));
  println(Time::Milliseconds(1) == Time::Nanoseconds(1000000));
  println(Time::Milliseconds(1).opCmp(Time::Milliseconds(2)));
  println(Time::Milliseconds(2).opCmp(Time::Milliseconds(1)));
  println(Time::Milliseconds(2).opCmp(Time::Milliseconds(2)));
  Timespan a;
  Timespan b = (a = Time::Milliseconds(3));
  count("b = (a = Milliseconds(3))", b);

  Timestamp zero;
  Timestamp later = zero + Time::Seconds(2);
  count("(Timestamp() + Seconds(2)) - Timestamp()", later - zero);
  count("Timestamp() - (Timestamp() + Seconds(2))", zero - later);
  count("later + Nanoseconds(-5) - later", (later + Time::Nanoseconds(-5)) - later);
  println(zero < later);
  println(zero.opCmp(later));
  println(later.opCmp(zero));
  println(later.opCmp(later));
  println(zero + Time::Nanoseconds(-1) < zero);
  Timestamp c;
  Timestamp d = (c = later);
  println(d == later);

  Timestamp first = Time::get_Now();
  Timestamp second = Time::get_Now();
  println(second >= first);
  println((second - first).get_Count() >= 0);
  println(first > zero);
  Timespan total1 = Time::get_Total();
  Timespan total2 = Time::get_Total();
  println(total2 >= total1);
  println(total1 > Timespan());

  string text = string(first);
  println(text == first.ToString());
  println(text.length());
  println(text.substr(4, 1) + text.substr(7, 1) + text.substr(10, 1) + text.substr(13, 1) +
          text.substr(16, 1));
}
/* expect:
Timespan() = 0
Seconds(1.5) = 1500000000
Seconds(0.1) = 100000000
Seconds(-2.7e-9) = -2
Seconds(1e10) = -9223372036854775808
Milliseconds(-2) = -2000000
Milliseconds(9223372036855) = -9223372036854551616
Nanoseconds(-7) = -7
-1
1
-1999999
1.5
0.0167813599
true
1.50ms
1.50ms
1.50ms
1000ns
1.00us
1.50m
2.00h
-5ns
true
true
true
-1
1
0
b = (a = Milliseconds(3)) = 3000000
(Timestamp() + Seconds(2)) - Timestamp() = 2000000000
Timestamp() - (Timestamp() + Seconds(2)) = -2000000000
later + Nanoseconds(-5) - later = -5
true
-1
1
0
true
true
true
true
true
true
true
true
19
-- ::
*/
