#pragma once
// A file system that gives no shared memory: the default unix VFS, with every
// map of a log's index failing as one without shared maps answers. As on
// such a file system, the index file itself is made at its first size before
// the map fails, and stays.
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zelk::testing {

class NoSharedMemory {
 public:
  NoSharedMemory() {
    s_real = sqlite3_vfs_find("unix");
    m_vfs = *s_real;
    m_vfs.zName = "zelk-test-no-shm";
    m_vfs.xOpen = &open;
    sqlite3_vfs_register(&m_vfs, 1);
  }
  ~NoSharedMemory() {
    sqlite3_vfs_register(s_real, 1);
    sqlite3_vfs_unregister(&m_vfs);
  }
  NoSharedMemory(const NoSharedMemory&) = delete;
  NoSharedMemory& operator=(const NoSharedMemory&) = delete;

 private:
  // Only a database file maps the index; the log's own file has methods of
  // its own, left as they are.
  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    const int opened = s_real->xOpen(s_real, name, file, flags, outFlags);
    if (opened == SQLITE_OK && file->pMethods != nullptr && (flags & SQLITE_OPEN_MAIN_DB) != 0) {
      static const sqlite3_io_methods* const original = file->pMethods;
      static sqlite3_io_methods methods = [] {
        sqlite3_io_methods copy = *original;
        copy.xShmMap = [](sqlite3_file* mapped, int region, int size, int, void volatile** pages) {
          if (original->xShmMap(mapped, region, size, 1, pages) == SQLITE_OK) original->xShmUnmap(mapped, 0);
          *pages = nullptr;
          return SQLITE_IOERR_SHMMAP;
        };
        return copy;
      }();
      EXPECT_EQ(file->pMethods, original);
      file->pMethods = &methods;
    }
    return opened;
  }

  static inline sqlite3_vfs* s_real = nullptr;
  sqlite3_vfs m_vfs{};
};

}  // namespace zelk::testing
