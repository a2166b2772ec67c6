#pragma once
// Which AI providers are set up and the open project's latest generations.
#include "features/dashboard/presentation/dashboard_navigation.h"

#include <QWidget>

class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class AiActivityCard final : public QWidget {
  Q_OBJECT

 public:
  AiActivityCard(ProviderContainer& providers, DashboardNavigation navigation, QWidget* parent = nullptr);

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  QVBoxLayout* m_column;
  QWidget* m_providers = nullptr;
  QWidget* m_generations = nullptr;
};

}  // namespace zelk
