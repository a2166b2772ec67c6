#pragma once
// The preset menu of one project in the top bar: lists the project's
// presets, applies one (marking it active), saves the current layout under
// a name and deletes presets. Ctrl+Shift+L opens it unless something lies
// over the window. Failures are silent: the list shown stays.
#include "core/state/provider_core.h"
#include "features/workspace_contract/domain/layout_preset.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class LayoutPresetMenu;
class ProviderContainer;

class ProjectLayoutPresetMenu final : public QWidget {
  Q_OBJECT

 public:
  static inline const QString kButtonKey = QStringLiteral("layout-preset-menu");

  ProjectLayoutPresetMenu(ProviderContainer& providers, QString projectId, QWidget* parent = nullptr);
  ~ProjectLayoutPresetMenu() override;

  QString projectId() const { return m_projectId; }
  // Another project: no preset is active, and its presets are listed.
  void setProjectId(QString projectId);
  LayoutPresetMenu* menu() const { return m_menu; }
  const std::vector<LayoutPreset>& presets() const { return m_presets; }
  std::optional<QString> activeName() const { return m_activeName; }

  void apply(const QString& name);
  void save(const QString& name);
  void remove(const QString& name);

 private:
  static QCoro::Task<void> reload(QPointer<ProjectLayoutPresetMenu> self);
  static QCoro::Task<void> runSave(QPointer<ProjectLayoutPresetMenu> self, QString name);
  static QCoro::Task<void> runRemove(QPointer<ProjectLayoutPresetMenu> self, QString name);
  void showPresets(std::vector<LayoutPreset> presets);

  ProviderContainer& m_providers;
  QString m_projectId;
  std::vector<LayoutPreset> m_presets;
  std::optional<QString> m_activeName;
  LayoutPresetMenu* m_menu;
  ProviderSubscription m_commands;
};

}  // namespace zelk
