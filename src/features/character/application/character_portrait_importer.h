#pragma once
// How a character's portrait gets into the project: the asset thumbnail
// importer copies the chosen image into the package and stores its path as
// the character asset's thumbnail. The workspace reaches it through this
// seam so tests can make an import fail.
#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProviderContainer;

class CharacterPortraitImporter {
 public:
  virtual ~CharacterPortraitImporter() = default;
  // The stored path of the imported image. Fails with "No active project
  // session" without one.
  virtual QCoro::Task<QString> importFromFile(ProviderContainer& providers, QString assetId, QString sourcePath) = 0;
};

// Imports through the open session's `AssetThumbnailImporter`.
std::shared_ptr<CharacterPortraitImporter> thumbnailPortraitImporter();

inline const Provider<std::shared_ptr<CharacterPortraitImporter>> characterPortraitImporterProvider{
    "characterPortraitImporterProvider", [](Ref) { return thumbnailPortraitImporter(); }};

}  // namespace zelk
