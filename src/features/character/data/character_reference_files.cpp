/*
 * Resolves a stored reference path to a canonical file path and gives none when that lies outside
 * the package.
 */
#include "features/character/data/character_reference_files.h"

#include "project_store/project_package/project_package.h"

#include <QFileInfo>

namespace zelk {

std::optional<QString> characterReferenceFileIn(const QString& packageRoot, const QString& storedPath) {
  const QString root = QFileInfo(packageRoot).canonicalFilePath();
  if (root.isEmpty()) return std::nullopt;
  const std::optional<QString> file = ProjectPackage(QString(), root).locateStored(storedPath);
  if (!file || !QFileInfo(*file).isFile()) return std::nullopt;
  const QString canonical = QFileInfo(*file).canonicalFilePath();
  // The added slash keeps a sibling such as `/a/pack2` from counting as inside `/a/pack`.
  if (!canonical.startsWith(root + QLatin1Char('/'))) return std::nullopt;
  return canonical;
}

}  // namespace zelk
