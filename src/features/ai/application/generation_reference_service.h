#pragma once
// Hands one generated output to the reference library: imports its file as
// a generated reference of an asset and opens a consistency review of that
// asset against its enabled rules. The reference, the review and its items
// are written in one transaction: a failure on any leaves none of them.
#include "database/project/project_database_handle.h"
#include "database/project/enums/reference_type.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class ProjectDatabase;

class GenerationReferenceService {
 public:
  // `packageRoot` is the open package's own folder, which both the output's
  // stored path and the imported copy are relative to. The database and the
  // clock must outlive every hand-off.
  GenerationReferenceService(ProjectDatabase& database, QString packageRoot, const Clock& clock);

  // Fails with StateError "Generation output has no local file: <id>" for a
  // missing output or path, PathEscapeException for a stored path that is
  // absolute or leaves the package, and with the import's own errors before
  // any review is written.
  QCoro::Task<void> useAsReference(QString referenceName, QString outputId, QString ownerAssetId, bool primary,
                                   QString projectId, ReferenceType type);

 private:
  ProjectDatabaseHandle m_database;
  QString m_packageRoot;
  const Clock& m_clock;
};

}  // namespace zelk
