#include "features/inspector/presentation/inspector_resolver.h"

#include "core/state/provider_watcher.h"
#include "features/environment/presentation/environment_inspector.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "features/inspector/presentation/inspectors/asset_inspectors.h"
#include "features/story/presentation/story_inspector.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"

#include <QVBoxLayout>

namespace zelk {

InspectorResolver::InspectorResolver(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("inspector-resolver"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_watcher->refreshNow();
}

QWidget* InspectorResolver::inspectorFor(ProviderContainer& providers, const std::optional<SelectionModel>& selection,
                                         const std::optional<QString>& projectId) {
  if (!selection) return new EmptyInspector;
  if (selection->workspaceKey && selection->workspaceKey != projectId) return new EmptyInspector;
  const QString& id = selection->entityId;
  switch (selection->type) {
    case AssetType::character:
      return new CharacterInspector(providers, id);
    case AssetType::wardrobe:
      return new ReferenceWardrobeInspector(providers, id);
    case AssetType::prop:
      return new ItemInspector(providers, id);
    case AssetType::weapon:
      return new WeaponInspector(providers, id);
    case AssetType::story:
      return new StoryInspector(providers, id);
    case AssetType::environment:
      return new EnvironmentInspector(providers, id);
    default:
      return new AssetRowInspector(providers, id, selection->type);
  }
}

void InspectorResolver::refresh() {
  const std::optional<SelectionModel> selection = m_watcher->watch(selectionProvider);
  const std::optional<QString> projectId = m_watcher->watch(currentProjectIdProvider);
  QWidget* next = inspectorFor(m_watcher->container(), selection, projectId);
  if (m_inspector) discardLater(m_inspector);
  m_inspector = next;
  layout()->addWidget(m_inspector);
}

}  // namespace zelk
