#pragma once
// Changes to the files of a tree the app owns, such as a project package,
// that never follow a symbolic link out of it. A package may hold links
// (copied or synced from elsewhere, or made by the user), and a write or a
// delete through one would land in the user's other folders. Each folder
// below `root` is opened without following links (openat with O_NOFOLLOW)
// and the change is made relative to the last one opened, so a link swapped
// in meanwhile is not followed either. A link met where a folder of the
// path should be stops the change with a FileSystemException of kind
// AccessDenied; a link that is itself removed is removed, never followed.
// `root` itself is taken as it is (the user may keep projects behind a
// link); paths are absolute or relative to the working folder and must lie
// inside `root` (else PathEscapeException).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

struct stat;

namespace zelk::fs {

// Whether `path` names a real folder reached from `root` through real
// folders only.
bool isFolderInside(const QString& root, const QString& path);
// Raises AccessDenied when a folder on the way from `root` to `path`, or
// `path` itself, is a link; for code that hands the path on to something
// that opens it by name (a database, a copy of the app's own making). What
// is missing on the way is not an error.
void refuseLinksOnTheWay(const QString& root, const QString& path);
// Creates the folder and its parents below `root`; each folder it makes
// has its name flushed in its parent before the next is made in it.
void createFoldersInside(const QString& root, const QString& folder);
// As createFoldersInside, the new names left unflushed, for a step that
// must not wait on the disk (one that makes its folders in one turn with a
// commit, or a writer of typed text) and flushes them later: answers the
// folders whose entries it changed, outermost first, for
// flushFoldersInside.
QStringList createFoldersInsideUnflushed(const QString& root, const QString& folder);
// Flushes the entries of each folder, reached from `root` through real
// folders; one gone meanwhile is passed over.
void flushFoldersInside(const QString& root, const QStringList& folders);
// Flushes `root` and every folder on the way from it to `folder` (not
// `folder` itself): the names of folders made unflushed reach the disk.
void flushFoldersOnTheWay(const QString& root, const QString& folder);
// The whole content of the regular file at `path`, reached from `root`
// through real folders, as readFile reads it (without blocking, a file
// longer than `maxBytes` refused when it is not negative, also one that
// grows while it is read);
// for the app's own records, which are never links. A link on the way or
// at the file itself is refused (AccessDenied); a missing file or folder is
// NotFound; a pipe, socket, device or folder UnusableFileException.
QByteArray readFileInside(const QString& root, const QString& path, qint64 maxBytes = -1);
// Whether a regular file stands at `path`, reached as readFileInside
// reaches it: a link there, or on the way, is no such file.
bool isRegularFileInside(const QString& root, const QString& path);
// Removes one entry that is not a folder (a link is removed itself). A
// missing entry, or a missing folder on the way, is not an error: answers
// false.
bool removeFileInside(const QString& root, const QString& path);
// For clean-up after a failure that is being reported, or of a file the
// next sweep would take anyway: whatever goes wrong is swallowed.
void removeFileInsideQuietly(const QString& root, const QString& path);
// Removes a file or a folder tree; entries are never followed through a
// link. A missing path is not an error.
void removeTreeInside(const QString& root, const QString& path);
void removeTreeInsideQuietly(const QString& root, const QString& path);
// Renames within the tree in one step.
void renameInside(const QString& root, const QString& from, const QString& to);
// Writes the bytes, flushed to the disk with the file's name, to `path`
// made afresh: a file
// there is unlinked first, never written into, so no hard link carries the
// bytes elsewhere. Callers that must keep the old file until the new one is
// whole write a temporary name and rename it (replaceFileAtomicallyInside). A link in its place is refused
// (AccessDenied); a pipe, socket, device or folder is refused at once with
// UnusableFileException "Not a regular file", never opened.
void writeFileInside(const QString& root, const QString& path, const QByteArray& data);
// As writeFileInside, the name left unflushed: for a temporary file that
// a rename and a flush of its folder then publish, which a flush of the
// temporary name would only make slower.
void writeTemporaryFileInside(const QString& root, const QString& path, const QByteArray& data);
// As writeFileInside with nothing flushed, the bytes included: for a copy
// that a kill must find at once (it is in the file system's cache when this
// returns) and that flushFileInside makes durable later, off the writer's
// way.
void writeUnflushedFileInside(const QString& root, const QString& path, const QByteArray& data);
// Flushes the bytes of the regular file at `path`, reached as
// readFileInside reaches it.
void flushFileInside(const QString& root, const QString& path);
// Makes `path` a new empty regular file inside the tree and answers its
// descriptor, open for reading and writing, which the caller closes; for
// writes streamed over time into a file of the caller's own naming. A
// regular file already there is removed first, never written into; a link
// there is refused (AccessDenied), anything else that is not a regular file
// too (UnusableFileException "Not a regular file").
int createFileInside(const QString& root, const QString& path, int mode = 0644);
// A folder of the tree held open by descriptor, for a library that takes
// only a name (the ZIP writer): a name given by entryPath() is resolved
// from the open folder itself (through /proc/self/fd), so a link swapped in
// for a folder on its way later is not followed. The folder must exist and
// be reached through real folders (else AccessDenied, or NotFound).
class HeldFolder {
 public:
  HeldFolder(const QString& root, const QString& folder);
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  QString entryPath(const QString& name) const;

 private:
  int m_fd = -1;
};
// A file found by listTreeInside, read later through the folder it was
// listed in. That folder may have been closed meanwhile (a walk holds a
// few open at a time, whatever the tree's size); it is then opened again,
// by name from an open folder above without following a link, and must be
// the very folder listed.
class ListedFile {
 public:
  struct Folder;
  // What stands at the file's name when it is opened.
  enum class Found { regularFile, link, other };

  ListedFile(std::shared_ptr<const Folder> folder, QString name, QString relative);

  // "/"-separated, below the folder walked.
  const QString& relative() const { return m_relative; }
  // Opens the file for reading from its folder without following a link
  // and without blocking, and answers its descriptor, which the caller
  // closes, with the opened file's status in `info`. When its name no
  // longer holds a regular file (a link or a pipe swapped in since the
  // listing) nothing is opened: answers -1 and says what is there in
  // `found`. Other failures, a name gone missing included, raise.
  int open(struct stat& info, Found& found) const;
  QString shownPath() const;

 private:
  std::shared_ptr<const Folder> m_folder;
  QString m_name;
  QString m_relative;
};

// What a walk of listTreeInside reports, each with its path relative to the
// folder walked.
struct TreeListing {
  // Each real folder below, before what it holds.
  std::function<void(const QString& relative)> onFolder;
  // Each regular file.
  std::function<void(const ListedFile& file)> onFile;
  // Each link, never followed, wherever it leads; the folder walked is one,
  // with an empty path, when it is itself a link.
  std::function<void(const QString& relative)> onLink;
};

// Walks a folder tree below `root` by descriptor, for a copy out of it:
// each folder is opened from the one it was listed in and each file from
// its own folder, never through a link (openat with O_NOFOLLOW), so what is
// read is what was listed, and a link swapped in meanwhile is refused, not
// followed. Pipes, sockets and devices are passed over. A missing folder
// walks nothing; one that cannot be listed raises. The walk's stack and the
// descriptors it holds stay within a small bound at any depth. A failure
// of a callback (it throws) ends the walk with that failure.
void listTreeInside(const QString& root, const QString& folder, const TreeListing& listing);

// Copies a regular file from anywhere (links followed, as any read) to
// `target` inside the tree, replacing it as writeFileInside does, flushed to
// the disk with its name. A source that is not a regular file is refused at once.
void copyFileInside(const QString& root, const QString& source, const QString& target);
// Copies a file or a folder tree as copyRecursive does, into `target` inside
// the tree. The folders above `target` are made when missing; they and
// `target` must be real folders or missing, a link among them is refused
// before anything is copied. The copy's own folders are new, made by it.
void copyTreeInside(const QString& root, const QString& source, const QString& target);
// Replaces a file whole, as replaceFileAtomically does, inside the tree.
void replaceFileAtomicallyInside(const QString& root, const QString& file, const QByteArray& bytes);
// Keeps an unreadable file for the user, as setAside does, inside the tree.
QString setAsideInside(const QString& root, const QString& path);
// Removes the regular files directly inside `folder` whose name `removes`
// accepts; links, folders and anything else are left alone. A folder that
// is missing answers 0; one reached through a link raises AccessDenied and
// nothing is removed. Answers how many files went.
int removeRegularFilesInside(const QString& root, const QString& folder,
                             const std::function<bool(const QString& name)>& removes);
// The same for the files of these names, without listing the folder; a
// name that is not one plain name directly in it is left alone.
int removeRegularFilesInside(const QString& root, const QString& folder, const std::set<QString>& names);

// Removes a folder tree as removeTreeInside does, at any depth, with a few
// descriptors open at a time; `lastName`, directly inside the folder, goes
// just before the folder itself, so a marker saying "this is to be taken
// away" outlives everything else it stands for.
void removeTreeInsideMarkerLast(const QString& root, const QString& folder, const QString& lastName);

// Fills a folder below `root` with new files, as an unpacking does: each
// file's folders are made on the way, without following a link, and the
// last few opened stay open for the next files, so that a file costs about
// what a write by its path would and a tree of any depth can be written.
// Nothing is flushed: the caller flushes the filled tree as a whole.
class TreeFiller {
 public:
  // A file being written; closed when it goes.
  class File {
   public:
    File(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File& operator=(File&&) = delete;
    ~File();
    // Throws FileSystemException when the bytes cannot all be written.
    void write(const char* data, std::int64_t size);
    // Throws when the close reports a failed write.
    void close();

   private:
    friend class TreeFiller;
    File(int fd, QString shown) : m_fd(fd), m_shown(std::move(shown)) {}
    int m_fd = -1;
    QString m_shown;
  };

  // `folder` (below `root`) is made when missing.
  TreeFiller(const QString& root, const QString& folder);
  ~TreeFiller();
  TreeFiller(const TreeFiller&) = delete;
  TreeFiller& operator=(const TreeFiller&) = delete;

  // A new file at `relative`, a path below the folder ("a/b/c.txt"). A file
  // already there is replaced, never written into (it may be linked from
  // elsewhere); a folder or a link on the way or in its place is refused.
  File create(const QString& relative);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zelk::fs

namespace zelk::fs {

// Removes `folder` when it holds nothing but folders that hold nothing, the
// deepest first, each with a removal that fails on anything not empty: a file
// or link that arrives meanwhile stays, and so do the folders above it. A
// link met on the way or inside is kept and keeps its folders. Answers
// whether `folder` itself went (false when it was missing).
bool removeEmptyFoldersInside(const QString& root, const QString& folder);

}  // namespace zelk::fs

namespace zelk::fs {

// Removes `folder` when it is an empty real folder; anything in it, or a link
// in its place, keeps it. Answers whether it went.
bool removeFolderInsideIfEmpty(const QString& root, const QString& folder);

}  // namespace zelk::fs
