#pragma once
// How a character's portrait gets into the project: the asset's thumbnail
// importer copies the chosen image into the package and stores its path as
// the asset's thumbnail. The workspace reaches it through this interface;
// the importer of asset thumbnails is connected here once it is built.
#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;

class CharacterPortraitImporter {
 public:
  virtual ~CharacterPortraitImporter() = default;
  // The stored path of the imported image.
  virtual QCoro::Task<QString> importFromFile(ProjectDatabase& database, QString assetsDirectory, QString assetId,
                                              QString sourcePath) = 0;
};

// Until the thumbnail importer is connected, an import fails with
// "Portrait import is not available yet".
std::shared_ptr<CharacterPortraitImporter> unavailablePortraitImporter();

inline const Provider<std::shared_ptr<CharacterPortraitImporter>> characterPortraitImporterProvider{
    "characterPortraitImporterProvider", [](Ref) { return unavailablePortraitImporter(); }};

}  // namespace zelk
