#pragma once
// File operations that report failures as FileSystemException with a kind.
#include "core/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// What `readFile` refuses without reading: anything but a regular file (a
// FIFO, a device, a socket, a folder), or a file longer than the caller's
// bound. Callers treat it as damaged content.
class UnusableFileException final : public FileSystemException {
 public:
  UnusableFileException(QString reason, QString path);
  QString typeName() const override { return QStringLiteral("UnusableFileException"); }
};

inline constexpr qint64 kUnbounded = -1;
// The app's own state files hold a few kilobytes; one far larger is damaged,
// and reading it whole would cost memory in proportion to it.
inline constexpr qint64 kStateFileMaxBytes = 4 << 20;

bool exists(const QString& path);
bool isDirectory(const QString& path);
// Links not followed: a link to a folder or to a file is neither.
bool isRealDirectory(const QString& path);
bool isRegularFile(const QString& path);
// The whole content of a regular file (links followed). The file is opened
// without blocking and checked before anything is read, so a FIFO or a
// device put in its place is refused at once; so is a file longer than
// `maxBytes`. Every state file the app reads goes through here.
QByteArray readFile(const QString& path, qint64 maxBytes = kUnbounded);
// The rest of `fd`, a regular file of `size` bytes when opened, read to its
// end and closed whatever happens; refused past `maxBytes`, which a file
// growing while it is read may reach. `path` names it in errors.
QByteArray readOpenedFile(int fd, qint64 size, const QString& path, qint64 maxBytes);
// Overwrites a regular file in place, or creates it; not flushed. Anything
// but a regular file is refused the same way, never opened for a write that
// could block.
void overwriteRegularFile(const QString& path, const QByteArray& data);
// Writes the bytes, flushes them to the disk and closes the file.
void writeFileSynced(const QString& path, const QByteArray& data);
// The same for a file already open for writing at `fd` (`path` names it in
// failures); the file is closed also when a failure is raised.
void writeSyncedAndClose(int fd, const QByteArray& data, const QString& path);
// The same without the flush: the bytes are in the file system's cache.
void writeAndClose(int fd, const QByteArray& data, const QString& path);
// Flushes a folder's entries, so a rename inside it survives a power loss.
// A failed flush is raised.
void syncDirectory(const QString& path);
void renamePath(const QString& from, const QString& to);
// After a rename: flushes the folder it reached, then the folder it left
// when that is another. A file system that does not journal a rename across
// folders as one step may keep either flush alone; the name reached first
// means a cut between them leaves the entry in both folders, never in
// neither. `flushFolder` stands in for syncDirectory (a seam's own flush).
void syncRenamed(const QString& from, const QString& to,
                 const std::function<void(const QString& folder)>& flushFolder = syncDirectory);
// Renames and flushes as syncRenamed does.
void renameDurably(const QString& from, const QString& to);
// Keeps an unreadable file for the user instead of deleting it: renames it
// to `<path>.unreadable-<microseconds>`, which it returns. A missing path is
// left alone and gives an empty text.
QString setAside(const QString& path);
// Creates the folder and its parents, each new one's name flushed in its
// parent. Fails when something other than a folder holds the name.
void createDirectories(const QString& path);
// As createDirectories with nothing flushed: gives the folders whose
// entries changed (each new folder's parent), outermost first.
QStringList createDirectoriesUnflushed(const QString& path);
// Flushes a file written unflushed, then the folder that holds it, then
// `changedFolders`: what a later flush owes to a write made in the window's
// turn. A failed flush is raised.
void syncWritten(const QString& file, const QStringList& changedFolders = {});
void removeFile(const QString& path);
// Whether a failed copy_file_range with this errno only means that the
// kernel cannot copy between these two files (another file system, a kind of
// file it does not copy), so that the copy goes on by reading and writing.
bool kernelCannotCopy(int error);
// Copies one regular file (links followed), replacing `destination`, and
// flushes the copy to the disk. The kernel copies the bytes, as cp does.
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
// Clean-up after a failure that is being reported: what the clean-up meets
// (the file already gone, a folder not ours to remove) must not take the
// place of that error, so it is swallowed.
void removeFileQuietly(const QString& path);
void removeRecursiveQuietly(const QString& path);

}  // namespace zelk::fs
