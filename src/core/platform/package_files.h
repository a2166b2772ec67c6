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

#include <functional>

namespace zelk::fs {

// Whether `path` names a real folder reached from `root` through real
// folders only.
bool isFolderInside(const QString& root, const QString& path);
// Raises AccessDenied when a folder on the way from `root` to `path`, or
// `path` itself, is a link; for code that hands the path on to something
// that opens it by name (a database, a copy of the app's own making). What
// is missing on the way is not an error.
void refuseLinksOnTheWay(const QString& root, const QString& path);
// Creates the folder and its parents below `root`.
void createFoldersInside(const QString& root, const QString& folder);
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
// Writes the bytes to a new or existing regular file (never through a link),
// flushed to the disk.
void writeFileInside(const QString& root, const QString& path, const QByteArray& data);
// Copies a regular file from anywhere (links followed, as any read) to
// `target` inside the tree, replacing it, flushed to the disk. A link at
// `target` is refused, not written through.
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
