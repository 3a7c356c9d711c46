// Keeps freed memory with the process instead of handing it back to the
// system at every free. A software GL driver allocates and frees its
// frame's vertex and command buffers (megabytes) every frame; with the C
// library's defaults the top of the heap was given back and taken again
// some 40 times a frame, and every page taken again was faulted in anew
// (a few milliseconds a frame on the main thread).
#pragma once

namespace eng {

// What the heap keeps: blocks up to kHeapKeepBlock come from the heap (not
// a mapping of their own that is unmapped when freed), and the heap's free
// top is given back only once it exceeds kHeapKeepTop.
constexpr long kHeapKeepBlock = 32L << 20;
constexpr long kHeapKeepTop = 256L << 20;

// Sets those limits where the C library has them (glibc), unless the
// environment already tunes the allocator (GLIBC_TUNABLES naming
// glibc.malloc.*). Returns whether they were set. Safe to call more than
// once.
bool keepFreedHeap();

}  // namespace eng
