#include "features/character/application/character_portrait_importer.h"

#include "core/errors.h"

namespace zelk {

namespace {

class UnavailablePortraitImporter final : public CharacterPortraitImporter {
 public:
  QCoro::Task<QString> importFromFile(ProjectDatabase&, QString, QString, QString) override {
    throw StateError(QStringLiteral("Portrait import is not available yet"));
    co_return QString();
  }
};

}  // namespace

std::shared_ptr<CharacterPortraitImporter> unavailablePortraitImporter() {
  static const std::shared_ptr<CharacterPortraitImporter> instance = std::make_shared<UnavailablePortraitImporter>();
  return instance;
}

}  // namespace zelk
