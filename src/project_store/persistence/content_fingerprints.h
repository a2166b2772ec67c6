#pragma once
// Content digests of files and folder trees, as restore journals and
// backups record them: lower-case hexadecimal SHA-256 of the whole file,
// keyed by the path relative to the folder with "/" separators.
#include <QString>

#include <map>

namespace zelk {

// Ordered by relative path, which is also the order of the full paths.
using FileDigestMap = std::map<QString, QString>;

enum class LinkPolicy {
  // Links are not followed: neither a linked file nor a linked folder is
  // part of the tree.
  skipLinks,
  // A link to a file counts as that file. Links to folders are still not
  // entered, so a link cycle cannot make the walk endless.
  countLinkedFiles,
};

QString fileDigest(const QString& file);
// Empty when the folder does not exist. A file that cannot be read raises
// its FileSystemException.
FileDigestMap directoryFingerprints(const QString& folder, LinkPolicy links = LinkPolicy::skipLinks);

}  // namespace zelk
