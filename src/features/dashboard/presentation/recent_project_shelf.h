#pragma once
// The dashboard card that lines up the most recently opened projects as
// covers sized to the space it gets; a cover opens that project's studio.
#include "features/dashboard/presentation/dashboard_navigation.h"

#include <QWidget>

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class RecentProjectShelf final : public QWidget {
  Q_OBJECT

 public:
  // Below this card height only the header is shown.
  static constexpr int kMinBodyCardHeight = 96;

  RecentProjectShelf(ProviderContainer& providers, DashboardNavigation navigation, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void rebuildBody();

  ProviderWatcher* m_watcher;
  DashboardNavigation m_navigation;
  QWidget* m_content;
  QWidget* m_body = nullptr;
  QSize m_bodyBuiltFor;
  int m_bodyCount = -1;
};

}  // namespace zelk
