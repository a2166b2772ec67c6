/*
 * Walks a folder tree and maps the relative path of each counted file to the digest of its
 * content. The link policy is handed down unchanged through the recursion.
 */
#include "project_store/persistence/content_fingerprints.h"

#include "core/crypto/crypto.h"
#include "core/platform/file_system.h"

#include <QFile>

#include <sys/stat.h>

namespace zelk {

namespace {

// lstat looks at the entry itself and stat at what it leads to, so both are needed. A dangling
// link and a link to a folder give false.
bool isLinkToFile(const QString& path) {
  struct stat link {};
  struct stat target {};
  const QByteArray native = QFile::encodeName(path);
  return ::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode) && ::stat(native.constData(), &target) == 0 &&
         S_ISREG(target.st_mode);
}

// The prefix is empty at the top and ends in "/" below it: inside folder a it is "a/", so b.txt is
// keyed "a/b.txt".
void collect(const QString& folder, const QString& prefix, LinkPolicy links, FileDigestMap& digests) {
  for (const DirectEntry& entry : listDirectEntries(folder)) {
    const QString relative = prefix + entry.name;
    if (entry.kind == DirectEntry::Kind::folder) {
      collect(entry.path, relative + QLatin1Char('/'), links, digests);
    } else if (entry.kind == DirectEntry::Kind::file ||
               (links == LinkPolicy::countLinkedFiles && isLinkToFile(entry.path))) {
      digests[relative] = fileDigest(entry.path);
    }
  }
}

}  // namespace

QString fileDigest(const QString& file) { return sha256FileHex(file); }

FileDigestMap directoryFingerprints(const QString& folder, LinkPolicy links) {
  FileDigestMap digests;
  struct stat info {};
  // With lstat, a folder that is itself a link gives an empty map under either policy.
  if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return digests;
  collect(folder, QString(), links, digests);
  return digests;
}

}  // namespace zelk
