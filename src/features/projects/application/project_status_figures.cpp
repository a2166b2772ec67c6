/*
 * Reads the figures once in build() and then follows table changes: a change starts a timer, the
 * timer runs recompute(), and that publishes new figures. The session is held weakly, so the
 * figures do not keep it alive. stop() ends subscription and timer together and serves rebuilds,
 * failures and destruction alike.
 */
#include "features/projects/application/project_status_figures.h"

#include "database/project/project_database.h"
#include "features/projects/data/project_overview_reader.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

TimerSource* systemStatusTimerSource(Ref) { return &TimerSource::system(); }

ProjectStatusFiguresController::ProjectStatusFiguresController(QString projectId) : m_projectId(std::move(projectId)) {}

ProjectStatusFiguresController::~ProjectStatusFiguresController() { stop(); }

QCoro::Task<ProjectOverviewData> ProjectStatusFiguresController::build() {
  // Must precede the new timer source below: a pending timer has to be cancelled at the source
  // that issued its id.
  stop();
  m_session.reset();
  m_timers = ref().read(projectStatusTimerSourceProvider);
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref().watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession> session = sessions.isData() ? *sessions.valueOrNull() : nullptr;
  if (!session || session->manifest().projectId() != m_projectId) co_return ProjectOverviewData::empty();

  ProjectDatabase& database = session->database();
  if (database.isClosed()) co_return ProjectOverviewData::empty();
  m_session = session;
  // Weak, so that the stored callback does not keep this notifier alive. Subscribing before the
  // first read means a change arriving after that read is not missed.
  const std::weak_ptr<ProjectStatusFiguresController> weak =
      std::static_pointer_cast<ProjectStatusFiguresController>(retain());
  m_subscription = database.watchTables({kCountedTables.begin(), kCountedTables.end()},
                                        [weak](const std::vector<QString>&) {
                                          if (const auto self = weak.lock()) self->scheduleRecompute();
                                        });
  std::optional<ProjectOverviewData> figures;
  std::exception_ptr failure;
  try {
    figures = readProjectFigures(database, m_projectId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    stop();
    std::rethrow_exception(failure);
  }
  co_return *figures;
}

void ProjectStatusFiguresController::scheduleRecompute() {
  // The wait is not restarted: changes at 0, 100 and 250 ms share the read at 300 ms, so steady
  // typing cannot put it off forever.
  if (m_pending || !m_subscription.isActive() || m_timers == nullptr) return;
  const std::weak_ptr<ProjectStatusFiguresController> weak =
      std::static_pointer_cast<ProjectStatusFiguresController>(retain());
  m_pending = m_timers->startSingleShot(kRecomputeDelay, [weak] {
    const auto self = weak.lock();
    if (!self) return;
    // Cleared first, so that stop() does not cancel a timer that has already fired and the next
    // change can start a new wait.
    self->m_pending.reset();
    self->recompute();
  });
}

void ProjectStatusFiguresController::recompute() {
  const std::shared_ptr<ProjectSession> session = m_session.lock();
  if (!mounted() || !session || session->database().isClosed()) {
    stop();
    return;
  }
  try {
    setData(readProjectFigures(session->database(), m_projectId));
  } catch (...) {
    stop();
    setState(AsyncValue<ProjectOverviewData>::error(std::current_exception()).copyWithPrevious(state()));
  }
}

void ProjectStatusFiguresController::stop() {
  m_subscription.cancel();
  if (m_pending && m_timers != nullptr) m_timers->cancel(*m_pending);
  m_pending.reset();
}

}  // namespace zelk
