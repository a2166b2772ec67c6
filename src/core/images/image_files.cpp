#include "core/images/image_files.h"

#include "core/async/worker.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"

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

QString unusedPictureName(const QString& folder, const QString& key, std::int64_t micros, const QString& extension) {
  QString name;
  do {
    name = key + QLatin1Char('_') + QString::number(micros++) + extension;
  } while (fs::exists(folder + QLatin1Char('/') + name));
  return name;
}

QCoro::Task<void> copyPictureInside(QString root, QString folder, QString source, QString target) {
  // Named, not a temporary inside the co_await: the compiler destroys such a
  // closure twice.
  auto copy = [root, folder, source, target] {
    // A link in the folder's place would take the copy out of the package.
    fs::createFoldersInside(root, folder);
    fs::copyFileInside(root, source, target);
  };
  co_await async::runOnWorker(std::move(copy));
}

}  // namespace zelk
