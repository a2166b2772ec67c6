#pragma once
// One generated output as the gallery shows it.
#include <QString>

namespace zelk {

struct GenerationGalleryItem {
  QString id;
  // The file shown: the stored path joined onto the package root. Empty when
  // the stored path is absolute or climbs out with "..": such a file is never
  // opened.
  QString localPath;
  QString outputType;
  // The package the file must stay inside, links included; checked again
  // where the file is opened. Empty for items that are not of a package.
  QString packageRoot;
  // The path as the output row holds it.
  QString storedPath;

  bool operator==(const GenerationGalleryItem&) const = default;
};

// The item of a stored output path of the package at `packageRoot`; only
// the text is looked at, never the disk.
GenerationGalleryItem galleryItemOf(const QString& id, const QString& storedPath, const QString& outputType,
                                    const QString& packageRoot);

// The file of an item, checked inside its package (PathEscapeException when
// it leaves it); an item without a package gives its path as it is. Touches
// the disk: run it where that may wait.
QString galleryItemFile(const GenerationGalleryItem& item);

}  // namespace zelk
