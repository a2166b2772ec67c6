#pragma once
// The file operations a project move is made of, its recovery included.
// The move calls them through this seam so that a test can make a rename
// cross a volume, fail or spoil chosen steps, or stop the move at any of
// them as a crash would; the app uses the platform form.
#include <QByteArray>
#include <QString>

namespace zelk {

class MoveFileOperations {
 public:
  virtual ~MoveFileOperations() = default;
  // A FileSystemException of kind CrossDevice means "copy instead".
  virtual void rename(const QString& from, const QString& to) const;
  // Copies one regular file, replacing `to`, and flushes it to the disk: the
  // source is deleted once every copy is in place.
  virtual void copyFile(const QString& from, const QString& to) const;
  // Removes a file or a folder tree; links are removed, never followed. A
  // missing path is not an error.
  virtual void removeTree(const QString& path) const;
  // Writes a whole file and flushes it to the disk.
  virtual void writeFile(const QString& path, const QByteArray& data) const;
  // Flushes a folder's entries to the disk.
  virtual void syncFolder(const QString& path) const;
  // After a rename: the folder reached flushed, then the folder left
  // (fs::syncRenamed), through syncFolder.
  void syncRenamed(const QString& from, const QString& to) const;

  static const MoveFileOperations& platform();
};

// Removes a package folder with its `move-pending.marker` last, so that a
// deletion cut short still carries the marker that lets the next registry
// load see what happened.
void removePackageMarkerLast(const MoveFileOperations& operations, const QString& package);

}  // namespace zelk
