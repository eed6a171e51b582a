// Code with one warning and no error: the build must refuse it (test
// build.refuses_a_warning), since warnings fail the build.
int Probe() {
  int unused = 0;
  return 1;
}
