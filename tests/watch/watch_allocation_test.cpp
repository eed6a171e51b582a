// The main loop polls the watcher every frame, so polling with nothing changed
// must not allocate. This file replaces the global operator new of the test
// program to count allocations while a test asks for it. Sanitizer builds keep
// their own allocator (the libraries' allocations must pair with it), and the
// count is taken in the normal build only.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "TempDir.h"
#include "watch/FileWatcher.h"

namespace {
bool counting = false;
int allocations = 0;
}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
#define KESTRUNEL_COUNT_ALLOCATIONS 1
void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Out of line: inlined next to a new-expression, the free() call is taken for
// a mismatched pair.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
// The array forms too, so every allocation and its release meet the same allocator.
void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

TEST(FileWatcherAllocationTest, PollingWithNothingChangedDoesNotAllocate) {
#if !defined(KESTRUNEL_COUNT_ALLOCATIONS)
  GTEST_SKIP() << "allocations are counted in the normal build";
#endif
  TempDir dir;
  dir.MakeDir("Game");
  FileWatcher watcher;
  watcher.Watch(dir.path);
  watcher.Watch(dir / "Game");
  std::string path;
  while (watcher.Poll(path)) {
  }

  counting = true;
  for (int i = 0; i < 100; ++i) watcher.Poll(path);
  counting = false;
  EXPECT_EQ(allocations, 0);
}

}  // namespace
