#pragma once
// Watches the flushes of the whole test executable: fsync is interposed
// there, so every flush the app library makes, on any thread, passes through
// it. Lists the paths flushed while a recorder lives and fails the flush of
// chosen paths, as a disk that reports a write error would.
#include <QString>
#include <QStringList>

namespace zelk::testing {

class FsyncRecorder {
 public:
  FsyncRecorder();
  ~FsyncRecorder();
  FsyncRecorder(const FsyncRecorder&) = delete;
  FsyncRecorder& operator=(const FsyncRecorder&) = delete;

  // Canonical paths, in the order flushed, repeats kept.
  QStringList flushed() const;
  bool wasFlushed(const QString& path) const;
  // Flushes of `path` fail with EIO from now on.
  void failFor(const QString& path);
};

}  // namespace zelk::testing
