/* Preloaded into sanitizer test runs: libraries are never unloaded, so the
 * leak checker can still name the GL and X libraries behind a report at exit
 * (an unloaded library shows as an unknown module, which no suppression
 * matches). */
#include <dlfcn.h>

int dlclose(void* handle) {
  (void)handle;
  return 0;
}
