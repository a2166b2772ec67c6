#pragma once
// The frame of every screen on a narrow window: an app bar with the logo
// and an account menu, a drawer with the explorer, the body (the routed
// screen, or the workspace centre) and a bottom navigation with four places
// and "More", which opens a sheet with the rest. Undo, redo and save are
// the desktop shell's.
#include "app/shell/app_navigation_destination.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace zelk {

class AppRouter;
class ProviderContainer;

class ZelkMobileShell final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAppBarHeight = 56;
  static constexpr int kNavigationBarHeight = 64;
  static constexpr int kDrawerWidth = 304;
  static constexpr int kMoreIndex = 4;

  struct Setup {
    ProviderContainer* providers = nullptr;
    // When none is given, the router of the view the shell is shown in.
    AppRouter* router = nullptr;
    std::function<void()> signOut;
    // The project of the route that built the shell.
    std::optional<QString> projectId;
    // Without a child: the workspace's centre pane an earlier frame showed,
    // taken over.
    QWidget* workspaceCentre = nullptr;
  };

  ZelkMobileShell(Setup setup, QWidget* child, QWidget* parent = nullptr);

  int selectedIndex() const { return m_selected; }
  // The navigation bar's entries: the four places, then "More".
  void selectDestination(int index);
  void goToDestination(const AppNavigationDestination& destination);
  void showMoreActions();
  void openDrawer();
  // The open sheet or drawer, nullptr when none is.
  QWidget* moreSheet() const { return m_sheet; }
  QWidget* drawer() const { return m_drawer; }
  // The routed screen or the workspace's centre pane, taken out of the
  // shell for a frame that replaces it; none once taken.
  QWidget* takeBody();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildAppBar();
  QWidget* buildNavigationBar();
  void closeOverlay(QWidget*& overlay);
  void push(const QString& location);
  void updateSelection();

  Setup m_setup;
  QPointer<QWidget> m_body;
  int m_selected = 0;
  std::vector<QToolButton*> m_entries;
  std::vector<QToolButton*> m_barButtons;
  QWidget* m_sheet = nullptr;
  QWidget* m_drawer = nullptr;
};

}  // namespace zelk
