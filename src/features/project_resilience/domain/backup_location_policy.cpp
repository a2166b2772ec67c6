/*
 * Compares absolute, normalised path texts to tell whether a backup lies outside its package.
 */
#include "features/project_resilience/domain/backup_location_policy.h"

#include "core/platform/paths.h"

#include <QDir>

namespace zelk {

bool BackupLocationPolicy::isExternalBackup(const ProjectPackage& package, const QString& path) {
  const QString root = paths::normalize(QDir::current().absoluteFilePath(package.root()));
  const QString candidate = paths::normalize(QDir::current().absoluteFilePath(path));
  if (candidate == root) return false;
  // A root already ending in a slash, such as "/", gets no second one, since no candidate would
  // start with "//".
  const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
  return !candidate.startsWith(prefix);
}

}  // namespace zelk
