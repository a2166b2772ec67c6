#pragma once
// How the process hands freed memory back to the system.
//
// glibc's allocator gives a block above its mmap threshold its own mapping,
// returned when the block is freed, and trims the heap's free top past twice
// that threshold. The threshold starts at 128 KB and rises, up to 32 MB, only
// as blocks of that size are freed, so until a process happens to free a
// large block, every list, export or read of more than 128 KB is fresh memory
// from the system, faulted in page by page (on a virtual machine, slower than
// the work itself), and the same work runs three times slower in a new
// process than in one that has run for a while. The program starts where the
// allocator settles by itself: blocks under 32 MB come from the heap, and up
// to 64 MB of its free top are kept for reuse. Called once, first thing in
// main.
// Any C library header defines __GLIBC__ on glibc.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zelk {

inline void keepFreedHeapForReuse() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

// Hands the free memory of every thread's heap back to the system, after
// work that freed far more than the process usually holds. Takes a while
// on a large heap: for workers.
inline void giveFreedHeapBack() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace zelk
