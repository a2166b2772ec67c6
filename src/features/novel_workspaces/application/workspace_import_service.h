#pragma once
// Restores a novel workspace archive into the open project in two stages.
// The preflight checks the file's size, opens the ZIP through its central
// directory and reads the manifest only; it keeps the archive open for the
// restore, which checks the manifest and every entry, streams the novel's
// files into a staging folder inside the package (so the final rename stays
// on one file system) and, in one transaction, inserts the embedded
// characters and the links and renames the staging folder into place. The
// archive is never held whole in memory.
#include "database/project/project_database_handle.h"
#include "core/archive/portable_archive.h"
#include "core/async/stop_flag.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "features/novel_workspaces/domain/workspace_archive_models.h"
#include "project_store/project_package/project_package.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;

class WorkspaceArchiveTooLargeException : public ZelkException {
 public:
  WorkspaceArchiveTooLargeException(QString path, qint64 length, qint64 cap);
  QString typeName() const override { return QStringLiteral("WorkspaceArchiveTooLargeException"); }
};

class OpenWorkspaceArchive final : public WorkspaceArchivePreflight {
 public:
  OpenWorkspaceArchive(QString path, PortableArchive archive, Json manifest)
      : m_path(std::move(path)), m_archive(std::move(archive)), m_manifest(std::move(manifest)) {}
  QString sourcePath() const override { return m_path; }
  // FormatException when the value is neither text nor null.
  std::optional<QString> characterRepresentation() const override;
  const PortableArchive& archive() const { return m_archive; }
  const Json& manifest() const { return m_manifest; }

 private:
  QString m_path;
  PortableArchive m_archive;
  Json m_manifest;
};

class WorkspaceImportService {
 public:
  static constexpr qint64 kSizeCap = 536870912;
  static constexpr qint64 kUnpackedCap = qint64(2) << 30;
  static constexpr qint64 kEntryCap = 100000;
  // Folders under the novels' root whose name starts with this are staging
  // folders: a dot never starts a novel id.
  static inline const QString kStagingPrefix = QStringLiteral(".restore-");

  // What a restore may unpack; tests lower them.
  struct UnpackLimits {
    qint64 bytes;
    qint64 entries;
  };

  WorkspaceImportService(ProjectPackage package, ProjectDatabase& database, qint64 sizeCap = kSizeCap)
      : WorkspaceImportService(std::move(package), database, sizeCap, UnpackLimits{kUnpackedCap, kEntryCap}) {}
  WorkspaceImportService(ProjectPackage package, ProjectDatabase& database, qint64 sizeCap, UnpackLimits limits);

  // The size cap is checked before anything is read.
  static QCoro::Task<std::shared_ptr<const OpenWorkspaceArchive>> preflightArchive(QString file,
                                                                                  qint64 sizeCap = kSizeCap);

  QCoro::Task<WorkspaceRestoreResult> restoreNovel(QString file, WorkspaceImportCollisionChoice collision,
                                                   std::shared_ptr<const WorkspaceArchivePreflight> preflight);

  // What imports killed part way left in the package: staging folders go,
  // a placed novel folder stays only when its transaction committed, and
  // `workspaces/novels` (and `workspaces`) left empty go.
  // Run when the project opens, beside the session: its file work on
  // workers, its rows on the UI thread. Ends early, touching the database
  // no more, once `stop` is raised; the next open settles the rest.
  static QCoro::Task<void> settleInterruptedImports(ProjectPackage package, ProjectDatabaseHandle database,
                                                    async::StopFlag stop);

 private:
  ProjectPackage m_package;
  ProjectDatabaseHandle m_database;
  qint64 m_sizeCap;
  UnpackLimits m_limits;
};

}  // namespace zelk
