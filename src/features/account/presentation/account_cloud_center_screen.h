#pragma once
// The account and cloud centre: the overview poster on the Overview tab, and
// on the other tabs the account page in the layout that fits the space the
// screen is given (wide frame, desktop/tablet, mobile, or the fallback). It
// changes nothing itself: opening a tab, linking a sign-in method,
// configuring a connector and navigating go through the host's actions.
#include "core/state/async_value.h"
#include "features/account/domain/account_center_information_architecture.h"
#include "features/account/domain/account_center_layout.h"
#include "features/connectors/domain/account_cloud_snapshot.h"
#include "features/connectors/domain/account_operational_metrics.h"
#include "features/connectors/domain/provider_connector_entry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zelk {

class Announcer;
class ProviderContainer;
class ProviderWatcher;

namespace account {
class AccountOverviewPoster;
struct AccountOverviewPosterInputs;
enum class PosterFiguresPhase;
}  // namespace account

struct AccountCloudCenterActions {
  // Shows another tab: the host opens a new account-centre page for it.
  std::function<void(const QString& slug)> openTab;
  std::function<void()> addSignInMethod;
  std::function<void(const ProviderConnectorEntry&)> configureClientId;
  // Opens a page on top of this one.
  std::function<void(const QString& location)> push;
};

class AccountCloudCenterScreen final : public QWidget {
  Q_OBJECT

 public:
  enum class Layout { poster, wideFrame, desktopTablet, mobile, fallback };

  AccountCloudCenterScreen(ProviderContainer& providers, std::optional<QString> tab, AccountCloudCenterActions actions,
                           QWidget* parent = nullptr);
  ~AccountCloudCenterScreen() override;

  // A changed slug replaces the current tab.
  void setTab(const std::optional<QString>& tab);
  void setAnnouncer(std::shared_ptr<Announcer> announcer);
  void setSafeAreaBottom(double inset);

  const AccountCenterTab& currentTab() const { return m_current; }
  Layout layout() const { return m_layout; }
  bool summaryDrawerOpen() const { return m_drawerOpen; }
  std::optional<QString> openProviderDetails() const;
  account::AccountOverviewPoster* poster() const;
  // How often the content was made again (a layout, tab or snapshot change).
  int rebuildCount() const { return m_rebuilds; }

  void selectTab(const AccountCenterTab& tab);
  void openAccountSearch();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Built;
  void refresh();
  void rebuild(Layout layout);
  void place();
  void toggleDrawer();
  void openDetails(const ProviderConnectorEntry& entry);
  void closeDetails();
  void announce(const QString& text);
  Layout chooseLayout() const;
  std::function<void()> pushing(const QString& location) const;
  account::AccountOverviewPosterInputs posterInputs();

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  AccountCloudCenterActions m_actions;
  std::shared_ptr<Announcer> m_announcer;
  AccountCenterTab m_current;
  std::optional<QString> m_tabInput;
  bool m_drawerOpen = false;
  std::optional<ProviderConnectorEntry> m_details;
  double m_safeAreaBottom = 0;

  AccountCloudSnapshot m_snapshot;
  AsyncValue<std::optional<AccountOperationalMetrics>> m_metrics;
  double m_textScale = 1;
  bool m_animate = true;
  std::optional<AccountOperationalMetrics> m_posterMetrics;
  account::PosterFiguresPhase m_posterPhase{};

  Layout m_layout = Layout::fallback;
  QString m_builtKey;
  int m_rebuilds = 0;
  // The views are built for a size; until the screen has one (its first
  // resize, which comes before it is shown) there is nothing to build.
  bool m_sized = false;
  std::unique_ptr<Built> m_built;
};

}  // namespace zelk
