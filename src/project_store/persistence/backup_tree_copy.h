#pragma once
// The copy a backup takes of a package's files. Each file is hashed from the
// bytes as they are copied, several files are copied at once, and nothing is
// flushed file by file: the caller flushes the finished copy in one call
// (flushFileSystemOf) before anything declares it complete.
#include "project_store/persistence/content_fingerprints.h"

#include <QStringList>

namespace zelk {

// Copies one regular file (a link is followed) and returns the digest of
// the bytes copied.
QString copyFileHashed(const QString& source, const QString& destination);

// Copies a folder tree, walked by descriptor from the folder holding it
// (fs::listTreeInside): no link is followed, wherever it leads. Each link is
// left out and its path relative to the tree goes to `skippedLinks`, also
// when it was swapped in for a file between the listing and the copy.
// Returns the digest of every copied file keyed as directoryFingerprints
// keys the copy. A missing source copies nothing; a source that is itself a
// link copies nothing either, makes the copy's folder empty and is named in
// `skippedLinks` by an empty path.
FileDigestMap copyTreeHashed(const QString& source, const QString& destination,
                             QStringList* skippedLinks = nullptr);

}  // namespace zelk
