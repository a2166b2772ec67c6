#pragma once
// File operations that report failures as FileSystemException with a kind.
#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace zelk {

// A direct entry of a folder. Links are not followed, so a link to a folder
// is neither a folder nor a file here.
struct DirectEntry {
  enum class Kind { folder, file, other };
  QString name;
  QString path;
  Kind kind = Kind::other;
};

// The entries of a folder without "." and "..", in listing order. A folder
// that cannot be listed raises a FileSystemException.
std::vector<DirectEntry> listDirectEntries(const QString& folder);

}  // namespace zelk

namespace zelk::fs {

bool exists(const QString& path);
bool isDirectory(const QString& path);
QByteArray readFile(const QString& path);
// Writes the bytes, flushes them to the disk and closes the file.
void writeFileSynced(const QString& path, const QByteArray& data);
// Flushes a folder's entries, so a rename inside it survives a power loss.
// A failed flush is raised.
void syncDirectory(const QString& path);
void renamePath(const QString& from, const QString& to);
// Creates the folder and its parents. Fails when something other than a
// folder holds the name.
void createDirectories(const QString& path);
void removeFile(const QString& path);
// Copies one regular file (links followed), replacing `destination`, and
// flushes the copy to the disk.
void copyFileSynced(const QString& source, const QString& destination);
// Sees each block of a copy as it is written.
using ChunkObserver = std::function<void(const char* data, size_t size)>;
// Copies one regular file like copyFileSynced but leaves the flush to the
// caller, who flushes a whole copy at once (see flushFileSystemOf).
void copyFileUnflushed(const QString& source, const QString& destination, const ChunkObserver& chunk = {});
// Copies a file or a folder tree. Symbolic links that lead inside the tree
// are followed; one that leads out of it stops the copy with AccessDenied.
// When it returns, every file and folder of the copy and the copy's own
// entry in its parent are on the disk, so a rename may publish it and its
// source may go; a failed flush is raised like any other failure.
void copyRecursive(const QString& source, const QString& destination);
// Removes a file or a folder tree; symbolic links are removed themselves and
// never followed. A missing path is not an error.
void removeRecursive(const QString& path);

}  // namespace zelk::fs
