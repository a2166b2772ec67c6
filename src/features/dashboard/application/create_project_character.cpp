#include "features/dashboard/application/create_project_character.h"

#include "core/crypto/crypto.h"
#include "core/domain/asset_type.h"
#include "core/errors.h"
#include "core/persistence/project_session.h"
#include "core/selection/selection_controller.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/characters.h"

namespace zelk {

QString createProjectCharacter(ProviderContainer& providers, ProjectSession& session, const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) throw ArgumentError(QStringLiteral("Name must not be empty"));
  const QString projectId = session.manifest().projectId();
  const QString id = uuidV4();
  const DateTime now = SystemClock().now();
  ProjectDatabase& database = session.database();
  database.transaction([&] {
    database.insert(db::AssetsCompanion::insert(id, projectId, trimmed, assetTypeName(AssetType::character), now, now));
    database.insert(db::CharactersCompanion::insert(id, projectId, trimmed));
  });
  providers.notifier(selectionProvider)->select(SelectionModel{id, AssetType::character, projectId});
  return id;
}

}  // namespace zelk
