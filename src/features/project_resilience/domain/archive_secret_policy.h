#pragma once
// Which files never travel in a portable archive: credential files by name,
// folder or extension, and small text files whose content looks like a
// credential. Stateless.
#include <QString>

namespace zelk {

class PortableArchive;

class ArchiveSecretPolicy {
 public:
  // Backslashes count as separators; names are compared in lower case.
  static bool isSecretPath(const QString& path);
  // Walks a staging folder (links followed) and fails with a
  // FormatException on the first secret file name ("Archive staging contains
  // a secret file: <path>") or the first text file of 1 byte to 2 MiB whose
  // content looks like a credential ("Archive staging contains a
  // secret-like payload: <path>"). A credential prefix that only continues
  // an ordinary word ("risk-assessment") is not a finding.
  static void assertNoSecrets(const QString& folder);
  // Fails with "Archive contains a secret file: <entry name>" on the first
  // file entry, in archive order, whose name is a secret path. Contents are
  // not read.
  static void assertArchiveHasNoSecrets(const PortableArchive& archive);
};

}  // namespace zelk
