#pragma once
// Writes a novel workspace as one archive "novel-<id>.zelkworkspace": the
// manifest "workspace.export.json" with the novel's links, every file of the
// novel's folder under "workspace/", and with an embedding representation a
// payload per linked character under "workspace/characters/".
//
// The archive is built straight from the folder and the payloads (no staging
// copy), written as "<name>.tmp" beside its final name, checked through its
// central directory, flushed and renamed into place: a failed export leaves
// an earlier archive of that name as it was and no ".tmp" file.
#include "database/project/project_database_handle.h"
#include "core/json/json.h"
#include "features/novel_workspaces/domain/workspace_archive_models.h"
#include "project_store/project_package/project_package.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class ProjectDatabase;

QString representationToken(WorkspaceCharacterRepresentation representation);

class WorkspaceExportService {
 public:
  static inline const QString kManifestName = QStringLiteral("workspace.export.json");

  // The database and the clock must outlive every export started.
  WorkspaceExportService(ProjectPackage package, ProjectDatabase& database, const Clock& clock);

  static QString archiveName(const QString& novelWorkspaceId);

  struct Exported {
    QString archive;
    // Package-relative paths of the links left out, sorted: no link in the
    // novel's folder or on its way from the package is followed, whatever
    // it leads to.
    QStringList skippedLinks;
  };

  // What a killed export to the package's `exports/` left: a novel
  // archive's `.tmp` and the zip library's own temporary files beside it
  // (`.tmp.<random>`). Only regular files of such names go. Run when the
  // project opens, while no export of it can be running.
  static void removeInterruptedExports(const ProjectPackage& package);

  // The written archive. An unsafe novel id fails before anything is read;
  // a linked character missing from `characters` fails with "Cannot embed
  // character <id>: not found in canonical store" and writes nothing.
  QCoro::Task<QString> exportNovel(QString novelWorkspaceId, WorkspaceCharacterRepresentation representation,
                                   QString targetFolder);
  // The same, naming the links left out.
  QCoro::Task<Exported> exportNovelWithReport(QString novelWorkspaceId, WorkspaceCharacterRepresentation representation,
                                              QString targetFolder);

 private:
  ProjectPackage m_package;
  ProjectDatabaseHandle m_database;
  const Clock& m_clock;
};

}  // namespace zelk
