#pragma once
// Copies a reference file into the open package and records it, refusing
// content the project already holds under another id. The copy is hashed
// while it is made, on a worker, under a temporary name in its target folder;
// only a copy that will be kept is renamed into place, so a failure at any
// step leaves no file behind.
#include "database/project/project_database_handle.h"
#include "database/project/enums/reference_source.h"
#include "database/project/enums/reference_type.h"
#include "database/project/models/reference_model.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class ProjectDatabase;

struct ReferenceImportRequest {
  QString name{};
  // A single plain path component when given: it names the owner's folder.
  std::optional<QString> ownerAssetId{};
  bool primary = false;
  QString projectId{};
  QString referenceId{};
  QString sourcePath{};
  ReferenceType type = ReferenceType::face;
  QString description{};
  std::int64_t priority = 0;
  ReferenceSource source = ReferenceSource::imported;
};

class ReferenceImportService {
 public:
  // `packageRoot` is the open package's own folder (wherever the project is
  // kept); the database and the clock must outlive every import.
  ReferenceImportService(ProjectDatabase& database, QString packageRoot, const Clock& clock);

  // The stored model, its file path relative to the package. The service
  // object may go once this returns; the database and clock may not. Fails with
  // ArgumentError for an owner or reference id that is not one plain path
  // component, StateError for a missing source or content already held
  // under another id; file system and database failures pass through.
  QCoro::Task<ReferenceModel> importFile(ReferenceImportRequest request);

  // Called after the copy is hashed and before anything is recorded; tests
  // make it throw to see that nothing is left behind.
  void setAfterCopyHook(std::function<void()> hook) { m_afterCopy = std::move(hook); }
  // Writes more rows in the import's own transaction, after the reference's:
  // they are kept only with it, and a failure of theirs undoes the import.
  void setAlsoRecord(std::function<void(const ReferenceModel&)> write) { m_alsoRecord = std::move(write); }

  // `assets/references/<owner or "unowned">/<type>`, the folder of an
  // import's copy relative to the package.
  static QString folderFor(const std::optional<QString>& ownerAssetId, ReferenceType type);

 private:
  struct Run;
  static QCoro::Task<ReferenceModel> run(Run run);

  ProjectDatabaseHandle m_database;
  QString m_packageRoot;
  const Clock& m_clock;
  std::function<void()> m_afterCopy;
  std::function<void(const ReferenceModel&)> m_alsoRecord;
};

}  // namespace zelk
