#pragma once
#include <QPointer>
#include <QWidget>

#include <vector>

class QStackedLayout;

namespace zelk {

class AppRouter;

// Shows the router's page stack: one widget per page, the top one visible.
// Pages below the top stay alive so that pop() returns to them unchanged;
// every new navigation builds its screen afresh.
class RouterView final : public QWidget {
  Q_OBJECT
 public:
  explicit RouterView(QWidget* parent = nullptr);

  // Installs a router (a new one replaces the old and its pages) and starts it.
  void setRouter(AppRouter* router);
  AppRouter* router() const { return m_router; }
  // The widget of the top page, nullptr when there is none.
  QWidget* currentPageWidget() const;

 private:
  struct Shown {
    quint64 pageId;
    QPointer<QWidget> widget;
  };

  void sync();
  void clear();
  void removeTop();

  QPointer<AppRouter> m_router;
  QStackedLayout* m_stack;
  std::vector<Shown> m_shown;
  bool m_syncing = false;
  bool m_dirty = false;
};

}  // namespace zelk
