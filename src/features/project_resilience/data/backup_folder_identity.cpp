#include "features/project_resilience/data/backup_folder_identity.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "project_store/persistence/project_backup_service.h"

#include <nlohmann/json.hpp>

namespace zelk {

bool BackupFolderIdentity::belongsTo(const QString& folder, const QString& backupId, const QString& projectId) {
  if (!fs::isDirectory(folder)) return false;
  Json metadata;
  try {
    metadata = parseJson(fs::readFile(folder + QLatin1Char('/') + ProjectBackupService::kMetadataFile));
  } catch (const ZelkException&) {
    return false;
  }
  if (!metadata.is_object()) return false;
  const auto id = metadata.find("id");
  const auto project = metadata.find("projectId");
  return id != metadata.end() && id->is_string() && id->get<std::string>() == toStd(backupId) &&
         project != metadata.end() && project->is_string() && project->get<std::string>() == toStd(projectId);
}

}  // namespace zelk
