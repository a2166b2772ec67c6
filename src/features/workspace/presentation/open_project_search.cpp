/*
 * Hands the session over to a launcher, builds the handler that turns a faction hit into a
 * selection, and starts the sheet with both. A null widget or session does nothing.
 */
#include "features/workspace/presentation/open_project_search.h"

#include "core/async/launch_action.h"
#include "core/state/provider_container.h"
#include "features/workspace/application/global_search_launcher.h"
#include "features/workspace/presentation/global_search_sheet.h"
#include "project_store/persistence/project_session.h"
#include "project_store/selection/selection_controller.h"

namespace zelk {

void openProjectSearch(QWidget* context, ProviderContainer& providers, std::shared_ptr<ProjectSession> session) {
  if (context == nullptr || !session) return;
  const QString projectId = session->manifest().projectId();
  // Taken before the session is moved into the launcher, after which the local pointer must not be
  // used.
  ProjectDatabase& database = session->database();
  auto launcher = std::make_shared<GlobalSearchLauncher>(database, std::move(session));
  // The handler keeps this pointer, so the container has to outlive the sheet.
  ProviderContainer* container = &providers;
  auto onFaction = [container, projectId](const QString& factionId, const QString&) {
    container->notifier(selectionProvider)->select(SelectionModel{factionId, AssetType::faction, projectId});
  };
  async::launchAction(context, QStringLiteral("Search"),
                      showGlobalSearchSheet(context, providers, std::move(launcher), std::move(onFaction), projectId));
}

}  // namespace zelk
