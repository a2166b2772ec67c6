#pragma once
// The status bar's four figures of the open project (chapters, scenes,
// words, assets), read again after changes of the tables they count. A
// burst of changes (typing writes a draft beat per keystroke) is read once:
// the first change starts a short wait, later ones join it.
#include "core/platform/timer_source.h"
#include "core/state/async_notifier.h"
#include "core/state/provider.h"
#include "database/sql/table_watchers.h"
#include "features/projects/domain/project_overview_data.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace zelk {

class ProjectSession;

class ProjectStatusFiguresController final : public AsyncNotifier<ProjectOverviewData> {
 public:
  static constexpr std::chrono::milliseconds kRecomputeDelay{300};
  static inline const QStringList kCountedTables{QStringLiteral("assets"), QStringLiteral("story_chapters"),
                                                  QStringLiteral("story_scenes"), QStringLiteral("scene_beats")};

  explicit ProjectStatusFiguresController(QString projectId);
  ~ProjectStatusFiguresController() override;

  // The empty value when no session of this project is open. A failed read
  // stops the figures with the error (keeping the last value); a closed
  // database stops them quietly.
  QCoro::Task<ProjectOverviewData> build() override;

 private:
  void scheduleRecompute();
  void recompute();
  void stop();

  QString m_projectId;
  std::weak_ptr<ProjectSession> m_session;
  sql::TableSubscription m_subscription;
  TimerSource* m_timers = nullptr;
  std::optional<TimerSource::TimerId> m_pending;
};

TimerSource* systemStatusTimerSource(Ref ref);

// The timers that delay a recompute; tests give a fake source.
inline const Provider<TimerSource*> projectStatusTimerSourceProvider{"projectStatusTimerSourceProvider",
                                                                     systemStatusTimerSource};

inline const AsyncNotifierProviderFamily<ProjectStatusFiguresController, QString> projectStatusFiguresProvider{
    "projectStatusFiguresProvider"};

}  // namespace zelk
