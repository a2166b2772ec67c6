#include "features/workspace/presentation/project_layout_preset_menu.h"

#include "core/async/launch_action.h"
#include "core/state/provider_container.h"
#include "features/workspace/application/layout_preset_repository_provider.h"
#include "features/workspace/application/layout_shell_commands.h"
#include "features/workspace/presentation/layout_preset_menu.h"
#include "features/workspace_contract/application/layout_controller.h"

#include <QApplication>
#include <QHBoxLayout>

namespace zelk {

ProjectLayoutPresetMenu::ProjectLayoutPresetMenu(ProviderContainer& providers, QString projectId, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_projectId(std::move(projectId)) {
  setObjectName(QStringLiteral("project-layout-preset-menu"));
  QPointer<ProjectLayoutPresetMenu> self(this);
  m_menu = new LayoutPresetMenu({[self](const QString& name) {
                                   if (self) self->apply(name);
                                 },
                                 [self](const QString& name) {
                                   if (self) self->save(name);
                                 },
                                 [self](const QString& name) {
                                   if (self) self->remove(name);
                                 }},
                                kButtonKey, this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_menu);
  m_commands =
      providers.listen(layoutShellCommandsProvider, [self](const std::shared_ptr<const LayoutShellCommand>& command) {
        if (!self || !command || command->kind != LayoutShellCommandKind::openLayoutMenu) {
          return;
        }
        // Not while a dialog or a menu lies over the window.
        if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr) {
          return;
        }
        self->m_menu->openMenu();
      });
  async::launchAction(self, QStringLiteral("Load layouts"), reload(self));
}

ProjectLayoutPresetMenu::~ProjectLayoutPresetMenu() = default;

void ProjectLayoutPresetMenu::setProjectId(QString projectId) {
  if (projectId == m_projectId) return;
  m_projectId = std::move(projectId);
  m_activeName.reset();
  m_menu->setPresets(m_presets, m_activeName);
  async::launchAction(this, QStringLiteral("Load layouts"), reload(QPointer<ProjectLayoutPresetMenu>(this)));
}

void ProjectLayoutPresetMenu::showPresets(std::vector<LayoutPreset> presets) {
  m_presets = std::move(presets);
  m_menu->setPresets(m_presets, m_activeName);
}

QCoro::Task<void> ProjectLayoutPresetMenu::reload(QPointer<ProjectLayoutPresetMenu> self) {
  if (!self) co_return;
  std::vector<LayoutPreset> presets;
  try {
    const std::shared_ptr<LayoutPresetRepository> repository = self->m_providers.read(layoutPresetRepositoryProvider);
    presets = co_await repository->list(self->m_projectId);
  } catch (...) {
    co_return;
  }
  if (self) self->showPresets(std::move(presets));
}

void ProjectLayoutPresetMenu::apply(const QString& name) {
  for (const LayoutPreset& preset : m_presets) {
    if (preset.name != name) continue;
    m_providers.notifier(layoutProvider)->applyPreset(preset);
    m_activeName = name;
    m_menu->setPresets(m_presets, m_activeName);
    return;
  }
}

void ProjectLayoutPresetMenu::save(const QString& name) {
  async::launchAction(this, QStringLiteral("Save layout"), runSave(QPointer<ProjectLayoutPresetMenu>(this), name));
}

void ProjectLayoutPresetMenu::remove(const QString& name) {
  async::launchAction(this, QStringLiteral("Delete layout"), runRemove(QPointer<ProjectLayoutPresetMenu>(this), name));
}

// A failed save or delete still shows the list as stored, then reaches the
// window's notices through the action that launched it.
QCoro::Task<void> ProjectLayoutPresetMenu::runSave(QPointer<ProjectLayoutPresetMenu> self, QString name) {
  if (!self) co_return;
  std::exception_ptr failure;
  try {
    const std::shared_ptr<LayoutPresetRepository> repository = self->m_providers.read(layoutPresetRepositoryProvider);
    const LayoutPreset preset{name, self->m_providers.read(layoutProvider)};
    co_await repository->save(self->m_projectId, preset);
    if (self) self->m_activeName = name;
  } catch (...) {
    failure = std::current_exception();
  }
  co_await reload(self);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> ProjectLayoutPresetMenu::runRemove(QPointer<ProjectLayoutPresetMenu> self, QString name) {
  if (!self) co_return;
  std::exception_ptr failure;
  try {
    const std::shared_ptr<LayoutPresetRepository> repository = self->m_providers.read(layoutPresetRepositoryProvider);
    co_await repository->remove(self->m_projectId, name);
    if (self && self->m_activeName == name) self->m_activeName.reset();
  } catch (...) {
    failure = std::current_exception();
  }
  co_await reload(self);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace zelk
