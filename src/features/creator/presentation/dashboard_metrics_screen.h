#pragma once
// The creator's figures as cards; the optional ones only when present.
#include "features/creator/domain/creator_metrics.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class DashboardMetricsScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBreakpoint = 700;

  // The container must outlive the screen.
  explicit DashboardMetricsScreen(ProviderContainer& providers, QWidget* parent = nullptr);

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  QVBoxLayout* m_column = nullptr;
  QWidget* m_grid = nullptr;
  std::optional<CreatorMetrics> m_shown;
};

}  // namespace zelk
