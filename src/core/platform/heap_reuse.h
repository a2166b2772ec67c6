#pragma once
// How the process hands freed memory back to the system.
//
// glibc's allocator gives a block above its mmap threshold (128 KB at first)
// its own mapping, returned when the block is freed, and trims the heap's
// free top once it passes 128 KB. A project's large lists (100,000 asset
// rows, their tags, a long tool result) are freed and read again whenever a
// screen reloads, so each reload faulted in tens of megabytes of fresh
// pages, which on a virtual machine cost more than reading the rows. The
// program keeps up to 64 MB of freed heap for its own reuse and maps only
// blocks of 32 MB or more on their own. Called once, first thing in main.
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

}  // namespace zelk
