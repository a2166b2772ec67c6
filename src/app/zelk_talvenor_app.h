#pragma once
// The root view of a normal run: the theme in force, the notice host of the
// window, and the router with its route table and navigation history, all
// inside the exit guard.
#include <QString>
#include <QWidget>

#include <memory>

namespace zelk {

class AppRouter;
class AppThemeApplier;
class NavigationHistoryController;
class NoticeHost;
class ProjectExitGuard;
class ProviderContainer;
class ProviderSubscription;
class RouterRefresh;
class RouterView;
class SystemAppearance;

class ZelkTalvenorApp final : public QWidget {
  Q_OBJECT

 public:
  // The container and `system` must outlive the view. `platformStartRoute`
  // is where the platform asked to start ("/" for the intro splash).
  ZelkTalvenorApp(ProviderContainer& providers, SystemAppearance& system,
                  const QString& platformStartRoute = QStringLiteral("/"), QWidget* parent = nullptr);
  ~ZelkTalvenorApp() override;

  AppRouter& router() const { return *m_router; }
  RouterView& routerView() const { return *m_routerView; }
  NoticeHost& notices() const { return *m_notices; }
  NavigationHistoryController& history() const { return *m_history; }
  ProjectExitGuard& exitGuard() const { return *m_exitGuard; }

 private:
  AppThemeApplier* m_theme;
  NavigationHistoryController* m_history;
  RouterRefresh* m_refresh;
  std::unique_ptr<AppRouter> m_router;
  RouterView* m_routerView;
  ProjectExitGuard* m_exitGuard;
  NoticeHost* m_notices;
  std::unique_ptr<ProviderSubscription> m_authChanges;
};

}  // namespace zelk
