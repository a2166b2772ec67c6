#include "core/images/image_files.h"

#include <QStringList>

namespace zelk {

bool isImportableImageExtension(const QString& extension) {
  static const QStringList kImportable{QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                       QStringLiteral(".webp"), QStringLiteral(".gif")};
  return kImportable.contains(extension);
}

}  // namespace zelk
