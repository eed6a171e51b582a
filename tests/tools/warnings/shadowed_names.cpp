// Code whose only faults are names hiding others: the build must refuse it (test
// build.refuses_shadowing). The parameter hides its member (gcc's case), the inner local
// an outer one (every compiler's).
class Probe {
 public:
  explicit Probe(int count) : count(count) {}
  int Count() const {
    int total = count;
    if (total > 0) {
      int total = 1;
      return total;
    }
    return total;
  }

 private:
  int count;
};

int ProbeCount() { return Probe(2).Count(); }
