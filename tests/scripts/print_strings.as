// Strings are written as their UTF-8 bytes, in call order with everything else.
void main() {
  print("caf");
  println("é");
  string s = "naïve ";
  print(s);
  print(3);
  println(" ünïcödé €");
  println("");
  println("end");
}
/* expect:
café
naïve 3 ünïcödé €

end
*/
