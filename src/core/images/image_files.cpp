#include "core/images/image_files.h"

#include "core/platform/file_dialogs.h"

#include <QStringList>

namespace zelk {

namespace {

const QStringList& importableSuffixes() {
  static const QStringList suffixes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("webp"), QStringLiteral("gif")};
  return suffixes;
}

}  // namespace

bool isImportableImageExtension(const QString& extension) {
  return extension.startsWith(QLatin1Char('.')) && importableSuffixes().contains(extension.mid(1));
}

std::vector<FileTypeGroup> importableImageFileTypes() {
  return {FileTypeGroup{QStringLiteral("Images"), importableSuffixes()}};
}

}  // namespace zelk
