#include "features/dashboard/application/create_project_character.h"

#include "core/domain/asset_type.h"
#include "core/errors.h"
#include "core/persistence/project_session.h"
#include "core/selection/selection_controller.h"
#include "core/state/provider_container.h"
#include "features/character/application/create_character_service.h"
#include "features/projects/application/project_providers.h"

namespace zelk {

QString createProjectCharacter(ProviderContainer& providers, ProjectSession& session, const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) throw ArgumentError(QStringLiteral("Name must not be empty"));
  const QString projectId = session.manifest().projectId();
  const QString id = CreateCharacterService(*providers.read(projectClockProvider))
                         .create(session.database(), session.package(), trimmed, projectId);
  providers.notifier(selectionProvider)->select(SelectionModel{id, AssetType::character, projectId});
  return id;
}

}  // namespace zelk
