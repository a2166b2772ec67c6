#pragma once
// The content checksum of a portable archive: SHA-256 over, for every file
// except the archive manifest and in ordinal order of the paths, the UTF-8
// path followed by the file's bytes, with nothing between. The same value
// comes from a staging folder on disk and from a decoded archive. Streams
// every file; call it on a worker.
#include <QString>

namespace zelk {

class PortableArchive;

class ArchiveIntegrity {
 public:
  static inline const QString kManifestEntry = QStringLiteral("zelkproject.archive.json");

  static QString computeDirectoryChecksum(const QString& folder);
  // An entry whose content cannot be read is left out, name and all.
  static QString computeContentChecksum(const PortableArchive& archive);
  // Whether the archive manifest's "checksum" equals the content checksum.
  // A missing, unreadable or invalid manifest, or a missing or empty
  // checksum, gives false; a manifest that is JSON but not an object fails
  // with a FormatException.
  static bool verify(const PortableArchive& archive);
};

}  // namespace zelk
