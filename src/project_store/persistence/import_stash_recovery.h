#pragma once
// Puts back packages that an interrupted import had set aside as stashes in
// the projects root, and sweeps claim files that no longer guard anything.
// Runs inside the registry's load, under the registry's mutex.
#include <QString>

namespace zelk {

class Clock;

class ImportStashRecovery {
 public:
  // Marks a stash folder: a hidden name holding this text.
  static inline const QString kStashMarker = QStringLiteral(".zelkproject.import-backup-");
  static inline const QString kScratchPrefix = QStringLiteral(".import-scratch-");

  // Returns the number of stashes put back. A failed rename or listing is
  // raised; stashes that cannot be recognised are skipped.
  static int recoverInterruptedImportStashes(const QString& root, const Clock& clock);
  static void sweepStaleClaims(const QString& root);
};

}  // namespace zelk
