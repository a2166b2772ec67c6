#pragma once
// Flushing what a later rename publishes (staged restore copies, backup
// copies) and the folders whose entries a rename changed, so that after a
// power loss the disk holds either the old or the new state. A flush the
// disk refuses is raised as a FileSystemException, never ignored.
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zelk {

void flushFile(const QString& file);
// Flushes a folder's entries: the names created, renamed or removed in it.
void flushFolder(const QString& folder);
// Flushes every regular file and every folder of a tree, the root included.
// Links are neither followed nor flushed. A missing path is not an error.
void flushTree(const QString& root);
// Flushes everything written on the file system that holds `path`: one call
// for a large copy made without flushes, instead of one flush per file. Where
// the system has no such call, the tree at `path` is flushed.
void flushFileSystemOf(const QString& path);

// While it lives, a thread writes back what has been written on the file
// system of `path` so far, over and over: the kernel would otherwise start
// writing a large copy only when its final flush (flushFileSystemOf) asks,
// and that flush would wait for all of it. Makes no promise itself: its
// errors are left to the final flush, which meets them again. Does nothing
// where the system has no such call.
class EarlyWriteBack {
 public:
  explicit EarlyWriteBack(const QString& path);
  ~EarlyWriteBack();
  EarlyWriteBack(const EarlyWriteBack&) = delete;
  EarlyWriteBack& operator=(const EarlyWriteBack&) = delete;

 private:
  int m_fd = -1;
  std::mutex m_mutex;
  std::condition_variable m_stopping;
  bool m_stopped = false;
  std::thread m_thread;
};

}  // namespace zelk
