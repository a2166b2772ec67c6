#pragma once
// The list of known projects, `projects.json` beside the projects root, with
// an audit log of every change and a tombstone list of removed ids. Loading
// is also when the store repairs itself after a crash: the registry comes
// back from its backup, interrupted imports are put back, interrupted moves
// are finished and moved packages adopted, packages whose creation finished
// on disk are admitted, and those whose creation was cut short are removed.
#include "core/domain/project_model.h"
#include "core/errors.h"
#include "project_store/persistence/project_paths.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class AsyncMutex;
class Clock;
class MoveFileOperations;
class ProjectPackage;

class ProjectRegistryUnreadableException : public ZelkException {
 public:
  ProjectRegistryUnreadableException(QString path, QString error);
  QString typeName() const override { return QStringLiteral("ProjectRegistryUnreadableException"); }
  const QString& path() const { return m_path; }
  const QString& error() const { return m_error; }

 private:
  QString m_path;
  QString m_error;
};

class ProjectRegistryService {
 public:
  static constexpr int kAuditLogLines = 500;
  // Held locked in a new package by a portable import from its first write
  // until the registry names the package; a load takes away an unnamed
  // package whose marker is left unlocked, as a killed import leaves it,
  // unless the registry's records name it as once listed; a load whose list
  // was recovered sets such a package aside instead.
  static inline const QString kImportMarkerName = QStringLiteral("import-in-progress.marker");

  // Without paths every operation fails with a StateError. `moves` (the
  // platform's unless given) carries out the repairs of interrupted moves;
  // it must outlive the service.
  ProjectRegistryService(std::optional<ProjectPaths> paths, const Clock& clock,
                         const MoveFileOperations& moves = platformMoves());
  ~ProjectRegistryService();

  // The registry file, `projects.json`; move records lie beside it.
  QCoro::Task<QString> registryFile() const;

  QCoro::Task<std::vector<ProjectModel>> load();
  // Replaces the entry with the model's id in place, or appends it.
  QCoro::Task<void> upsert(ProjectModel model);
  // Drops the entry and records the id as a tombstone.
  QCoro::Task<void> remove(QString id);
  // Sets the entry's lastOpenedAt; an id the registry does not list changes
  // nothing.
  QCoro::Task<void> recordOpened(QString id, DateTime at);

  static QString auditLogPathOf(const QString& registryFile) { return registryFile + QStringLiteral(".audit.log"); }
  static QString tombstonePathOf(const QString& registryFile) {
    return registryFile + QStringLiteral(".removed.json");
  }
  // The process id and the start time in hexadecimal microseconds, fixed at
  // first use.
  static QString instanceNonce(const Clock& clock);

 private:
  QCoro::Task<std::vector<ProjectModel>> loadUnlocked();
  QCoro::Task<void> upsertUnlocked(ProjectModel model);
  QCoro::Task<void> removeUnlocked(QString id);
  QCoro::Task<void> recordOpenedUnlocked(QString id, DateTime at);
  QCoro::Task<void> save(QString registryFile, std::vector<ProjectModel> entries);
  void appendAudit(const QString& registryFile, const char* op, const std::optional<QString>& id,
                   std::size_t after) const;
  // Runs on a worker: touches only the files of `folder`.
  static std::vector<ProjectModel> admitMarkedCreations(const QString& folder, const std::vector<ProjectModel>& known,
                                                        DateTime now);
  // `listRecovered`: the list came from its backup or from nothing, so it
  // may not name every package the user kept; nothing is deleted then.
  // The folders whose entries a setting aside changed are added to
  // `setAsideIn`, for the caller to flush off the window's thread.
  void removeUnfinishedCreations(const QString& folder, const std::vector<ProjectModel>& known,
                                 const QString& registryFile, bool listRecovered, QStringList& setAsideIn) const;
  // Answers the package's new place.
  QString setAsideUnaccounted(const QString& registryFile, const ProjectPackage& package, std::size_t listed) const;
  const ProjectPaths& requirePaths() const;
  static const MoveFileOperations& platformMoves();

  std::optional<ProjectPaths> m_paths;
  const Clock* m_clock;
  const MoveFileOperations* m_moveOperations;
  std::unique_ptr<AsyncMutex> m_mutex;
};

}  // namespace zelk
