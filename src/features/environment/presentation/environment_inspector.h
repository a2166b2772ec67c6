#pragma once
// The inspector column of a selected environment: a few properties and its
// notes in the shared inspector body.
#include "features/inspector/presentation/reference_inspector_panel.h"

#include <QString>
#include <QWidget>

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
struct EnvironmentModel;

// "Status" "Loading" without an environment; otherwise name, type, location,
// terrain and architecture, and the description and notes that are not
// blank, a blank line between them.
ReferenceInspectorContent environmentInspectorContent(const EnvironmentModel* environment);

class EnvironmentInspector final : public QWidget {
  Q_OBJECT

 public:
  EnvironmentInspector(ProviderContainer& providers, QString assetId, QWidget* parent = nullptr);

  ReferenceInspectorPanel* panel() const { return m_panel; }

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  QString m_assetId;
  ReferenceInspectorPanel* m_panel = nullptr;
};

}  // namespace zelk
