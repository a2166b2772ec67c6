/*
 * Shows one environment's properties by rebuilding a panel from the watched inspector provider.
 * The watcher calls refresh(), which reduces the provider's state to a pointer or null, lets
 * environmentInspectorContent() turn that into text, and swaps the new panel in for the old one.
 */
#include "features/environment/presentation/environment_inspector.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_qt_style.h"
#include "features/environment/application/environment_workspace_providers.h"
#include "features/environment/domain/environment_text.h"

#include <QVBoxLayout>

namespace zelk {

ReferenceInspectorContent environmentInspectorContent(const EnvironmentModel* environment) {
  ReferenceInspectorContent content;
  if (environment == nullptr) {
    content.properties = {{QStringLiteral("Status"), QStringLiteral("Loading")}};
    return content;
  }
  content.properties = {{QStringLiteral("Name"), environment->name},
                        {QStringLiteral("Type"), environmentTypeLabel(environment->environmentType)},
                        {QStringLiteral("Location"), environment->location},
                        {QStringLiteral("Terrain"), environment->terrain},
                        {QStringLiteral("Architecture"), environment->architecture}};
  QStringList notes;
  for (const QString& text : {environment->description, environment->notes}) {
    if (!text.trimmed().isEmpty()) notes << text;
  }
  content.notes = notes.join(QStringLiteral("\n\n"));
  return content;
}

EnvironmentInspector::EnvironmentInspector(ProviderContainer& providers, QString assetId, QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)) {
  setObjectName(QStringLiteral("environment-inspector"));
  setSurfaceRole(this, QStringLiteral("panel"));
  setAttribute(Qt::WA_StyledBackground, true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Must come last: refresh() uses m_watcher, m_assetId and layout(), so all three have to be set
  // by now.
  m_watcher->refreshNow();
}

void EnvironmentInspector::refresh() {
  const auto state = m_watcher->watch(environmentInspectorProvider(m_assetId));
  const std::optional<EnvironmentModel>* value = state.valueOrNull();
  // An error, a value not there yet and an unknown id all become null, which the content function
  // shows as "Loading".
  const EnvironmentModel* environment = !state.isError() && value != nullptr && *value ? &**value : nullptr;
  auto* next = new ReferenceInspectorPanel(environmentInspectorContent(environment));
  if (m_panel != nullptr) {
    // deleteLater() leaves the old panel alive until control returns to the event loop, so it is
    // hidden first to keep it from showing beside the new one.
    m_panel->hide();
    m_panel->deleteLater();
  }
  m_panel = next;
  layout()->addWidget(next);
}

}  // namespace zelk
