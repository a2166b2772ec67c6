#pragma once
#include <QPointer>
#include <QWidget>

#include <vector>

class QKeyEvent;
class QStackedLayout;

namespace zelk {

class AppRouter;
class NavigationHistoryController;
class ZelkAppBar;

// Shows the router's page stack: one widget per page, the top one visible.
// Pages below the top stay alive so that pop() returns to them unchanged;
// every new navigation builds its screen afresh. A pushed page always offers
// the way back: the back button of its app bar, Alt+Left, the mouse's back
// button, and Escape while no text field holds the keyboard. So does a page
// outside the shells that replaced another (a module's tile opens its page
// that way), back to the location before it in the navigation history.
// Alt+Left and the mouse's back button also follow a shell's own back.
class RouterView final : public QWidget {
  Q_OBJECT
 public:
  explicit RouterView(QWidget* parent = nullptr);

  // Installs a router (a new one replaces the old and its pages) and starts it.
  void setRouter(AppRouter* router);
  AppRouter* router() const { return m_router; }
  // The history a page that replaced another goes back through; may be null.
  void setHistory(NavigationHistoryController* history);
  // The widget of the top page, nullptr when there is none.
  QWidget* currentPageWidget() const;
  // Leaves the top page the way its visible back button would, or pops it;
  // `throughHistory` also follows a shell's back to the location before a
  // replacing navigation. False when there is nothing to go back to.
  bool goBack(bool throughHistory);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Shown {
    quint64 pageId;
    QPointer<QWidget> widget;
  };

  void sync();
  void clear();
  void removeTop();
  void offerBack();
  // Whether the history holds a location before the shown one.
  bool historyLeadsBack() const;
  // Whether the shown page is a replacing one outside the shells, with a
  // location before it in the history.
  bool backThroughHistory(const QWidget* page) const;
  // Pops a pushed page, else returns to the history's previous location.
  void leave();

  QPointer<AppRouter> m_router;
  QPointer<NavigationHistoryController> m_history;
  QStackedLayout* m_stack;
  ZelkAppBar* m_backBar;
  std::vector<Shown> m_shown;
  bool m_syncing = false;
  bool m_dirty = false;
};

}  // namespace zelk
