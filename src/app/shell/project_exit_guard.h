#pragma once
// Stands between a request to close the main window and the end of the
// process: the open project is closed first, and the window closes only when
// that worked. Requests that arrive while a close runs share its answer.
// When the close fails again on a later request, the user may quit anyway
// rather than be unable to leave at all. When an editor's final save fails,
// the user chooses at once: save again, quit keeping the edit for recovery,
// or stay.
#include "core/async/single_flight.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProviderContainer;

class ProjectExitGuard final : public QWidget {
  Q_OBJECT

 public:
  ProjectExitGuard(ProviderContainer& providers, QWidget* child, QWidget* parent = nullptr);
  ~ProjectExitGuard() override;

  // True when the window may close.
  QCoro::Task<bool> requestExit();
  int failedCloses() const { return m_failedCloses; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  static QCoro::Task<bool> closeSession(QPointer<ProjectExitGuard> self);
  static QCoro::Task<void> exitWhenClosed(QPointer<ProjectExitGuard> self);
  static QCoro::Task<bool> askToQuitAnyway(QPointer<ProjectExitGuard> self);
  void watchWindow();

  ProviderContainer& m_providers;
  QPointer<QWidget> m_window;
  SingleFlight<bool> m_exit;
  int m_failedCloses = 0;
  bool m_exitAllowed = false;
};

}  // namespace zelk
