#pragma once
// Whether a folder a recorded backup path leads to is really that backup of
// this project. A project imported from an archive keeps the source's rows
// under its new id, and a row with an absolute path still leads to the
// source's backups; only a folder whose `backup.json` names both the backup
// and this project may be deleted by retention.
#include <QString>

namespace zelk {

class BackupFolderIdentity {
 public:
  static bool belongsTo(const QString& folder, const QString& backupId, const QString& projectId);
};

}  // namespace zelk
