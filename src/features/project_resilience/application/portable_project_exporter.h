#pragma once
// Writes a portable archive `exports/<project id>.zelkproject` of an open
// package: its manifest, database, assets and workspaces, without secret
// files, plus `zelkproject.archive.json` with the content checksum. The
// copying, checking and zipping run on a worker; the caller checkpoints
// the database first.
#include "project_store/project_package/project_package.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace zelk {

class PortableProjectExporter {
 public:
  static inline const QString kStagingPrefix = QStringLiteral("zelkproject-export-");

  // Without a folder the staging copy goes to the system's temporary folder.
  explicit PortableProjectExporter(QString temporaryFolder = {});

  struct Exported {
    QString archive;
    // Package-relative paths of the links left out, sorted: no link is
    // followed, wherever it leads, an area folder that is one included.
    QStringList skippedLinks;
  };

  // Returns the archive file. An unreadable manifest fails before anything
  // is created; a secret in the staging copy fails with the policy's
  // FormatException; a failed write or check fails with its own error. The
  // staging folder and the `.tmp` file never stay behind, and an earlier
  // archive is replaced only by a complete, checked one. Symbolic links are
  // left out wherever they stand and wherever they lead: the copy walks the
  // package by descriptor, so one swapped in while it runs is refused too.
  QCoro::Task<QString> exportPortable(ProjectPackage package) const;
  // The same, naming the links left out.
  QCoro::Task<Exported> exportPortableWithReport(ProjectPackage package) const;

  // What a killed export left in `exports/`: its `.tmp` archive and the
  // zip library's own temporary files beside it (`.tmp.<random>`). Only
  // regular files of this project's archive name go. Run when the project
  // opens, while no export of it can be running.
  static void removeInterruptedExports(const ProjectPackage& package);

 private:
  QString m_temporaryFolder;
};

}  // namespace zelk
