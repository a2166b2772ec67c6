#pragma once
// The dashboard's hero: the most recently opened projects one at a time,
// advancing every 7 seconds unless the user is at it (pointer over it or
// keyboard focus inside), with a fixed invitation while the
// list loads, fails or is empty.
#include "core/domain/project_model.h"
#include "core/platform/timer_source.h"
#include "core/state/provider.h"
#include "features/dashboard/presentation/dashboard_navigation.h"

#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

TimerSource* systemHeroTimerSource(Ref ref);

// The carousel's timers; tests and tours give a fake source.
inline const Provider<TimerSource*> heroCarouselTimerSourceProvider{"heroCarouselTimerSourceProvider",
                                                                    systemHeroTimerSource};

class CinematicProjectHero final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kAdvancePeriod{7000};
  static constexpr int kMaxProjects = 6;

  CinematicProjectHero(ProviderContainer& providers, DashboardNavigation navigation, QWidget* parent = nullptr);
  ~CinematicProjectHero() override;

  int index() const { return m_index; }
  int count() const { return static_cast<int>(m_projects.size()); }
  // Wraps around; a user's step restarts the period.
  void go(int target, bool restart = true);
  // Whether an automatic step would be skipped now: the shown project is
  // the one the user is looking at, pointing at or about to press.
  bool held() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void rebuildFrame();
  void restartTimer();
  void armTick();
  void cancelTimer();

  ProviderWatcher* m_watcher;
  DashboardNavigation m_navigation;
  std::vector<ProjectModel> m_projects;
  int m_index = 0;
  bool m_hovered = false;
  // Focus inside the hero came from the keyboard (Tab, a shortcut).
  bool m_keyboardFocus = false;
  TimerSource* m_timers = nullptr;
  std::optional<TimerSource::TimerId> m_timer;
  QWidget* m_frame = nullptr;
  // What the current frame shows: the project id (or the fixed frame's
  // key) decides whether a new frame cross-fades, the index where the
  // starfield and dots move from.
  QString m_shownKey;
  int m_shownIndex = 0;
};

}  // namespace zelk
