// The heap keeps what a frame frees: a large block comes from the heap and
// the heap does not shrink when it is freed, so the next frame's block of
// the same size reuses those pages instead of faulting in new ones.
#include "engine/platform/HeapKeep.h"
#include "engine/platform/Sanitized.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using eng::kSanitized;

#if defined(__GLIBC__)
TEST(HeapKeep, AFramesLargeBlocksStayInTheHeapWhenFreed) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator has no such limits";
  unsetenv("GLIBC_TUNABLES");
  ASSERT_TRUE(eng::keepFreedHeap());
  ASSERT_TRUE(eng::keepFreedHeap()) << "a second call sets the same limits";
  // Sizes a frame's vertex buffers take: well over the library's default
  // mapping limit (128 KiB), under the kept block size.
  for (size_t bytes : {size_t{1} << 20, size_t{6} << 20, size_t{24} << 20}) {
    const struct mallinfo2 before = mallinfo2();
    auto* block = static_cast<char*>(std::malloc(bytes));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, bytes);
    const struct mallinfo2 held = mallinfo2();
    EXPECT_EQ(held.hblkhd, before.hblkhd) << bytes << " bytes: a mapping of its own, unmapped when freed";
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_GE(after.arena, held.arena) << bytes << " bytes: the heap gave the block's pages back";
    EXPECT_GE(after.fordblks, bytes) << bytes << " bytes: the freed block is not kept for reuse";
  }
}

TEST(HeapKeep, LeavesAnAllocatorTunedFromTheEnvironmentAlone) {
  setenv("GLIBC_TUNABLES", "glibc.malloc.trim_threshold=1048576", 1);
  EXPECT_FALSE(eng::keepFreedHeap());
  setenv("GLIBC_TUNABLES", "glibc.rtld.optional_static_tls=4096", 1);
  EXPECT_EQ(eng::keepFreedHeap(), !kSanitized) << "tunables of other parts do not count";
  unsetenv("GLIBC_TUNABLES");
}
#endif
