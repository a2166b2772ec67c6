#pragma once
// Finishes or undoes a restore that the app did not live to complete, so a
// package never stays half restored. Runs before a project is opened and
// before the next restore, while the project is closed.
#include "core/project_package/project_package.h"

#include <qcoro/qcorotask.h>

namespace zelk {

class RestoreCrashRecovery {
 public:
  // With a usable journal: places every complete staged area, deletes the
  // damaged ones and the journal. Without one: deletes the journal file and
  // the staging leftovers. Returns the number of actions taken. A failed
  // rename or deletion is raised and the journal stays for the next try.
  static QCoro::Task<int> recover(ProjectPackage package);
  // The same, synchronously, for code already running on a worker.
  static int recoverNow(const ProjectPackage& package);
};

}  // namespace zelk
