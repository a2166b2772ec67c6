/*
 * Builds gallery items from stored paths and later resolves an item's file inside its package. The
 * second step starts again from storedPath, not from the localPath of the first.
 */
#include "features/ai/domain/generation_gallery_item.h"

#include "core/platform/paths.h"

#include <QDir>
#include <QRegularExpression>

namespace zelk {

GenerationGalleryItem galleryItemOf(const QString& id, const QString& storedPath, const QString& outputType,
                                    const QString& packageRoot) {
  GenerationGalleryItem item{id, {}, outputType, packageRoot, storedPath};
  QString candidate = storedPath;
  // Done before cleaning, so a\..\..\b becomes ../b and is refused whatever the platform's
  // separator.
  candidate.replace(QLatin1Char('\\'), QLatin1Char('/'));
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
  if (candidate.startsWith(QLatin1Char('/')) || drive.match(candidate).hasMatch()) return item;
  const QString cleaned = QDir::cleanPath(candidate);
  // Cleaning leaves any climb at the front, so checking the start is enough.
  if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../"))) return item;
  item.localPath = paths::join(packageRoot, cleaned);
  return item;
}

QString galleryItemFile(const GenerationGalleryItem& item) {
  if (item.packageRoot.isEmpty()) return item.localPath;
  return paths::resolveInside(item.packageRoot, item.storedPath);
}

}  // namespace zelk
