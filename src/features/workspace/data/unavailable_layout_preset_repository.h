#pragma once
// The repository while no project is open: it holds nothing, and every
// change succeeds without effect.
#include "features/workspace/domain/layout_preset_repository.h"

namespace zelk {

class UnavailableLayoutPresetRepository final : public LayoutPresetRepository {
 public:
  QCoro::Task<std::vector<LayoutPreset>> list(QString) override { co_return std::vector<LayoutPreset>{}; }
  QCoro::Task<void> save(QString, LayoutPreset) override { co_return; }
  QCoro::Task<void> remove(QString, QString) override { co_return; }
  QCoro::Task<std::optional<PanelLayout>> restore(QString) override { co_return std::nullopt; }
  QCoro::Task<void> persist(QString, PanelLayout) override { co_return; }
};

}  // namespace zelk
