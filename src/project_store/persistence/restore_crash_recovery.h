#pragma once
// Finishes or undoes a restore that the app did not live to complete, so a
// package never stays half restored. Runs before a project is opened and
// before the next restore, while the project is closed.
#include "project_store/project_package/project_package.h"

#include <qcoro/qcorotask.h>

namespace zelk {

class RestoreCrashRecovery {
 public:
  // With a usable journal: places every complete staged area and deletes
  // the journal. A journal that records a rollback, or a staged copy that
  // no longer matches its fingerprints while the journal names an emergency
  // backup, brings every area back to that backup instead, so the project is
  // never left half old and half new. Without a usable journal: deletes the
  // journal file and the staging leftovers. Returns the number of actions
  // taken. A failed rename, copy or deletion is raised and the journal
  // stays for the next try; so does a rollback whose emergency backup is
  // not a complete backup of this project in its `backups` folder
  // (BackupIntegrityException).
  static QCoro::Task<int> recover(ProjectPackage package);
  // The same, synchronously, for code already running on a worker.
  static int recoverNow(const ProjectPackage& package);
};

}  // namespace zelk
