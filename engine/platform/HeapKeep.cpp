#include "engine/platform/HeapKeep.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#endif

namespace eng {

bool keepFreedHeap() {
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (tunables && std::strstr(tunables, "glibc.malloc.")) return false;
  // Both limits together: setting either one turns off the library's own
  // raising of the mapping limit, so the other must be set as well.
  const bool block = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapKeepBlock)) == 1;
  const bool top = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapKeepTop)) == 1;
  return block && top;
#else
  return false;
#endif
}

}  // namespace eng
