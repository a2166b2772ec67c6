/*
 * Keeps one inspector on display and replaces it when the selection or the open project changes.
 * Both values are read through the watcher, whose callback is refresh().
 */
#include "features/inspector/presentation/inspector_resolver.h"

#include "core/state/provider_watcher.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"
#include "shared/widgets/retire_widget.h"

#include <QVBoxLayout>

namespace zelk {

InspectorResolver::InspectorResolver(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("inspector-resolver"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Comes after the layout is set, since refresh() adds the inspector to it.
  m_watcher->refreshNow();
}

void InspectorResolver::refresh() {
  const std::optional<SelectionModel> selection = m_watcher->watch(selectionProvider);
  const std::optional<QString> projectId = m_watcher->watch(currentProjectIdProvider);
  QWidget* next = inspectorFor(m_watcher->container(), selection, projectId);
  // The replacement is built before the old inspector is retired. On the first run there is
  // nothing to retire.
  if (m_inspector) retireWidget(m_inspector);
  m_inspector = next;
  layout()->addWidget(m_inspector);
}

}  // namespace zelk
