/*
 * Reads a project's layout through the current repository and, only once that read has succeeded,
 * sets it on the layout notifier.
 */
#include "features/workspace/application/restore_project_layout.h"

#include "core/state/provider_container.h"
#include "features/workspace/application/layout_preset_repository_provider.h"
#include "features/workspace_contract/application/layout_controller.h"

namespace zelk {

QCoro::Task<void> restoreProjectLayout(ProviderContainer& providers, QString projectId) {
  // Declared outside the try so that it covers only the read; an exception from setLayout still
  // reaches the awaiting caller.
  std::optional<PanelLayout> stored;
  try {
    const std::shared_ptr<LayoutPresetRepository> repository = providers.read(layoutPresetRepositoryProvider);
    stored = co_await repository->restore(projectId);
  } catch (...) {
    co_return;
  }
  providers.notifier(layoutProvider)->setLayout(stored.value_or(PanelLayout::defaults()));
}

}  // namespace zelk
