#pragma once
// The home screen: greeting, featured projects, the recent shelf and the
// cards, arranged to fill the window without scrolling at any size. It also
// runs the quick "Create Character" flow.
#include "features/dashboard/domain/dashboard_layout_plan.h"
#include "features/dashboard/presentation/dashboard_navigation.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QBoxLayout;

namespace zelk {

class FillOrShrink;
class ProviderContainer;
class ProviderWatcher;

class DashboardScreen final : public QWidget {
  Q_OBJECT

 public:
  DashboardScreen(ProviderContainer& providers, DashboardNavigation navigation, QWidget* parent = nullptr);

  const DashboardLayoutPlan& plan() const { return m_plan; }
  // The create-character flow; finishes when its dialog closed and the
  // character was made (or not).
  QCoro::Task<void> createCharacter();
  // The open name dialog, for tests; null when none is open.
  QDialog* characterDialog() const { return m_dialog; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void rebuild();
  void applySizes();
  QString structureKey() const;
  QWidget* buildCard(DashboardCard card);
  FillOrShrink* stackOf(const std::vector<DashboardCard>& cards, const QString& key);
  void startCreateCharacter();

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  DashboardNavigation m_navigation;
  DashboardLayoutPlan m_plan;
  QString m_builtKey;
  QString m_displayName;
  bool m_isLocal = false;
  QWidget* m_content = nullptr;
  QWidget* m_ambient = nullptr;
  QBoxLayout* m_outer = nullptr;
  QBoxLayout* m_column = nullptr;
  QBoxLayout* m_body = nullptr;
  QWidget* m_activityColumn = nullptr;
  QWidget* m_sideColumn = nullptr;
  QBoxLayout* m_sideLayout = nullptr;
  QBoxLayout* m_mainLayout = nullptr;
  std::vector<FillOrShrink*> m_stacks;
  QPointer<QDialog> m_dialog;
};

}  // namespace zelk
