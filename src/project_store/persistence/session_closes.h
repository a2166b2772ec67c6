#pragma once
// The closes of project sessions still under way in this process. A close
// goes on after its caller stopped waiting (a container disposed, a window
// gone), and its last steps (the database's fold and close, the session
// lock's release, `.project.lock`'s removal) run on workers meanwhile. An
// open of the package awaits them first, so that it never finds a session,
// a lock or a log that a close is about to take away, nor folds a log the
// close is folding. A package is matched by its project id or by its root
// as written: no look at the disk on the UI thread, and a close of another
// project, however long it takes, holds up no open. The UI thread's, as
// the sessions are.
#include "core/async/completer.h"
#include "project_store/project_package/project_package.h"

#include <qcoro/qcorotask.h>

namespace zelk {

class SessionCloses {
 public:
  // Counts `close` of `package` as under way until it completes, whatever
  // its outcome.
  static void track(const ProjectPackage& package, SharedFuture<void> close);
  // Completes once every close of `package` under way at the call has
  // ended; never throws. Closes that begin meanwhile are not waited for.
  static QCoro::Task<void> settled(ProjectPackage package);
};

}  // namespace zelk
