#pragma once
// A file descriptor that closes on every path out, so an early return cannot leak it.

#include <unistd.h>

class Descriptor {
 public:
  explicit Descriptor(int opened) : fd(opened) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  // Closes now; false (errno set) when the close reports a failed write.
  bool Close() {
    const int was = fd;
    fd = -1;
    return close(was) == 0;
  }
  int fd;
};
