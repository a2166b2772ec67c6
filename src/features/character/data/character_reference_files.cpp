#include "features/character/data/character_reference_files.h"

#include <QDir>
#include <QFileInfo>

namespace zelk {

std::optional<QString> characterReferenceFileIn(const QString& packageRoot, const QString& storedPath) {
  const QString root = QFileInfo(packageRoot).canonicalFilePath();
  if (root.isEmpty() || storedPath.isEmpty()) return std::nullopt;
  const QFileInfo stored(QDir(root).absoluteFilePath(storedPath));
  if (stored.isFile()) {
    const QString canonical = stored.canonicalFilePath();
    if (canonical.startsWith(root + QLatin1Char('/'))) return canonical;
  }
  // Another place's copy of this package's folder: read this package's file.
  const QString name = stored.fileName();
  const QString parent = stored.dir().dirName();
  const QString grandparent = QFileInfo(stored.path()).dir().dirName();
  if (name.isEmpty() || name == QLatin1String("..") || parent != QLatin1String("character_references") ||
      grandparent != QLatin1String("assets")) {
    return std::nullopt;
  }
  const QFileInfo own(root + QStringLiteral("/assets/character_references/") + name);
  if (!own.isFile()) return std::nullopt;
  const QString canonical = own.canonicalFilePath();
  if (!canonical.startsWith(root + QLatin1Char('/'))) return std::nullopt;
  return canonical;
}

}  // namespace zelk
