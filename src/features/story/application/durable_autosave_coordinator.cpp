#include "features/story/application/durable_autosave_coordinator.h"

#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/errors.h"
#include "core/platform/timer_source.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/unsaved_edits_error.h"

#include <algorithm>
#include <map>
#include <vector>

namespace zelk {

struct DurableAutosaveCoordinator::State {
  struct Pending {
    QString sceneId;
    QString content;
    std::uint64_t generation;
    // The journal's entry holds this content.
    bool journaled = false;
  };

  Save save;
  DurableDraftJournal* journal;
  TimerSource* timers;
  Callbacks callbacks;
  std::chrono::milliseconds debounce;

  std::optional<TimerSource::TimerId> timer;
  // In the order the scenes were first edited since their last save.
  std::vector<Pending> pending;
  bool saving = false;
  bool rerunRequested = false;
  std::uint64_t editGeneration = 0;
  std::optional<SharedFuture<void>> inFlight;
  // Edits still being staged: each resumes after its stage, so the final
  // save waits for them rather than leave one to reschedule after it.
  std::map<std::uint64_t, SharedFuture<void>> staging;
  std::uint64_t nextStaging = 0;
  bool disposed = false;
  // The error of the last failed save, until a save succeeds.
  std::exception_ptr lastError;

  Pending* pendingOf(const QString& sceneId) {
    for (Pending& edit : pending) {
      if (edit.sceneId == sceneId) return &edit;
    }
    return nullptr;
  }
  bool stillPending(const QString& sceneId, const QString& content) {
    const Pending* edit = pendingOf(sceneId);
    return edit != nullptr && edit->content == content;
  }
  void dropPending(const QString& sceneId) {
    std::erase_if(pending, [&sceneId](const Pending& edit) { return edit.sceneId == sceneId; });
  }
  void cancelTimer() {
    if (timer && timers != nullptr) timers->cancel(*timer);
    timer.reset();
  }
};

namespace {

using StatePtr = std::shared_ptr<DurableAutosaveCoordinator::State>;

QCoro::Task<void> saveNowOf(StatePtr state);

void schedule(const StatePtr& state) {
  state->cancelTimer();
  // The coordinator is gone: its owner's timers with it.
  if (state->timers == nullptr) return;
  const std::weak_ptr<DurableAutosaveCoordinator::State> weak = state;
  state->timer = state->timers->startSingleShot(state->debounce, [weak] {
    const StatePtr alive = weak.lock();
    if (!alive) return;
    alive->timer.reset();
    async::launch(saveNowOf(alive));
  });
}

bool isBlank(const QString& content) { return content.trimmed().isEmpty(); }

// Callbacks belong to the screen; one that throws must not stop the save.
template <typename Call>
void callSafely(Call call) {
  try {
    call();
  } catch (...) {
    async::reportUnhandledError(std::current_exception());
  }
}

QCoro::Task<void> stageEdit(StatePtr state, QString sceneId, QString content, std::uint64_t generation) {
  if (DurableAutosaveCoordinator::State::Pending* edit = state->pendingOf(sceneId)) {
    edit->content = content;
    edit->generation = generation;
    edit->journaled = false;
  } else {
    state->pending.push_back({sceneId, content, generation});
  }
  if (state->journal != nullptr) {
    std::exception_ptr failure;
    try {
      // Emptying a scene is an edit like any other: its entry says so.
      if (isBlank(content)) {
        co_await state->journal->stageCleared(sceneId, content);
      } else {
        co_await state->journal->stage(sceneId, content);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    DurableAutosaveCoordinator::State::Pending* edit = state->pendingOf(sceneId);
    const bool current = edit != nullptr && edit->generation == generation && edit->content == content;
    if (current && !failure) edit->journaled = true;
    if (failure && current && state->callbacks.onError) {
      callSafely([&] { state->callbacks.onError(sceneId, content, failure); });
    }
  }
  // The final save has taken this edit; nothing may run after it.
  if (!state->disposed) schedule(state);
}

QCoro::Task<void> recordEdit(StatePtr state, QString sceneId, QString content) {
  const std::uint64_t generation = ++state->editGeneration;
  Completer<void> finished;
  const std::uint64_t id = ++state->nextStaging;
  state->staging.emplace(id, finished.future());
  co_await stageEdit(state, std::move(sceneId), std::move(content), generation);
  state->staging.erase(id);
  finished.complete();
}

QCoro::Task<void> waitForStaging(StatePtr state) {
  while (!state->staging.empty()) {
    const SharedFuture<void> running = state->staging.begin()->second;
    co_await running;
  }
}

// One scene's save. A failure of the save goes to onError; one after it
// (acknowledging, onSaved) is dropped and leaves the edit pending.
QCoro::Task<void> saveScene(StatePtr state, QString sceneId, QString content) {
  if (state->callbacks.onSaveStarted) callSafely([&] { state->callbacks.onSaveStarted(sceneId, content); });
  try {
    co_await state->save(sceneId, content);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    state->lastError = failure;
    if (state->callbacks.onError) callSafely([&] { state->callbacks.onError(sceneId, content, failure); });
    co_return;
  }
  state->lastError = nullptr;
  try {
    if (state->journal != nullptr) {
      try {
        co_await state->journal->acknowledge(sceneId, content);
      } catch (...) {
        // An edit the journal could not stage left no entry to take back
        // (a journal folder it refuses fails every call): the database
        // holds the text, so the edit is saved all the same.
        const DurableAutosaveCoordinator::State::Pending* edit = state->pendingOf(sceneId);
        if (edit == nullptr || edit->content != content || edit->journaled) throw;
      }
    }
    if (state->callbacks.onSaved) state->callbacks.onSaved(sceneId, content);
    if (state->stillPending(sceneId, content)) state->dropPending(sceneId);
  } catch (...) {
    // The edit stays pending; a later save acknowledges its entry.
  }
}

// Saves the pending edits (of every scene, or of `only`) as the one
// running save.
QCoro::Task<void> runFlight(StatePtr state, bool everyScene, QString only) {
  state->saving = true;
  Completer<void> finished;
  state->inFlight = finished.future();
  std::vector<DurableAutosaveCoordinator::State::Pending> edits;
  for (const auto& edit : state->pending) {
    if (everyScene || edit.sceneId == only) edits.push_back(edit);
  }
  for (const auto& edit : edits) co_await saveScene(state, edit.sceneId, edit.content);
  state->saving = false;
  if (state->rerunRequested && !state->disposed && !state->pending.empty()) {
    // A save asked for meanwhile waits for a fresh debounce.
    state->rerunRequested = false;
    schedule(state);
  }
  state->inFlight.reset();
  finished.complete();
}

QCoro::Task<void> saveNowOf(StatePtr state) {
  state->cancelTimer();
  if (state->saving) {
    state->rerunRequested = true;
    const SharedFuture<void> running = *state->inFlight;
    co_await running;
    if (state->rerunRequested) {
      state->rerunRequested = false;
      co_await saveNowOf(state);
    }
    co_return;
  }
  if (state->pending.empty()) co_return;
  co_await runFlight(state, true, QString());
}

QCoro::Task<void> saveUntilIdle(StatePtr state) {
  state->cancelTimer();
  for (;;) {
    co_await saveNowOf(state);
    if (!state->saving && !state->inFlight) break;
    const SharedFuture<void> running = *state->inFlight;
    co_await running;
  }
}

QCoro::Task<void> disposeOf(StatePtr state) {
  state->disposed = true;
  co_await waitForStaging(state);
  co_await saveUntilIdle(state);
}

QCoro::Task<void> flushOf(StatePtr state) {
  // An acknowledgement that overtook its entry's stage would leave the
  // entry behind.
  if (state->journal != nullptr) co_await state->journal->settle();
  co_await saveUntilIdle(state);
  if (state->pending.empty()) co_return;
  QString reason = QStringLiteral("The draft could not be saved");
  if (state->lastError) {
    try {
      std::rethrow_exception(state->lastError);
    } catch (const ZelkException& error) {
      reason = error.userMessage();
    } catch (const std::exception& error) {
      reason = QString::fromUtf8(error.what());
    } catch (...) {
    }
  }
  // Quitting would lose an edit the journal could not take either.
  const bool kept = state->journal != nullptr &&
                    std::all_of(state->pending.begin(), state->pending.end(),
                                [](const DurableAutosaveCoordinator::State::Pending& edit) { return edit.journaled; });
  if (!kept) throw UnkeptEditsError(reason);
  if (state->lastError) std::rethrow_exception(state->lastError);
  throw StateError(reason);
}

QCoro::Task<void> saveBeforeExternalWrite(StatePtr state, QString sceneId, bool* remembered, QString* content) {
  const DurableAutosaveCoordinator::State::Pending* edit = state->pendingOf(sceneId);
  if (edit == nullptr) co_return;
  *remembered = true;
  *content = edit->content;
  state->cancelTimer();
  while (state->saving) {
    const SharedFuture<void> running = *state->inFlight;
    co_await running;
  }
  if (state->pendingOf(sceneId) != nullptr) co_await runFlight(state, false, sceneId);
  // Edits of other scenes keep their own debounce.
  if (!state->pending.empty() && !state->disposed) schedule(state);
  // The write would replace an edit that is only in the journal, and a
  // backup the write takes of the stored draft would not hold it: the write
  // waits until the edit is saved.
  if (state->stillPending(sceneId, *content) && state->lastError) {
    *remembered = false;
    std::rethrow_exception(state->lastError);
  }
}

}  // namespace

DurableAutosaveCoordinator::DurableAutosaveCoordinator(Save save, DurableDraftJournal* journal, TimerSource& timers,
                                                       Callbacks callbacks, std::chrono::milliseconds debounce)
    : m_state(std::make_shared<State>()) {
  m_state->save = std::move(save);
  m_state->journal = journal;
  m_state->timers = &timers;
  m_state->callbacks = std::move(callbacks);
  m_state->debounce = debounce;
}

// A journal stage or save still in flight resumes after this; it must not
// reach the timers or the journal, which belong to the owner and go with it.
// An edit whose acknowledgement is skipped so stays in the journal for recovery.
DurableAutosaveCoordinator::~DurableAutosaveCoordinator() {
  m_state->cancelTimer();
  m_state->timers = nullptr;
  m_state->journal = nullptr;
}

QCoro::Task<void> DurableAutosaveCoordinator::onDraftChanged(QString sceneId, QString content) {
  return recordEdit(m_state, std::move(sceneId), std::move(content));
}

QCoro::Task<void> DurableAutosaveCoordinator::saveNow() { return saveNowOf(m_state); }

QCoro::Task<void> DurableAutosaveCoordinator::dispose() { return disposeOf(m_state); }

QCoro::Task<void> DurableAutosaveCoordinator::flush() { return flushOf(m_state); }

std::optional<QString> DurableAutosaveCoordinator::pendingContent(const QString& sceneId) const {
  if (const State::Pending* edit = m_state->pendingOf(sceneId)) return edit->content;
  return std::nullopt;
}

bool DurableAutosaveCoordinator::hasPendingEdits() const { return !m_state->pending.empty(); }

std::vector<std::pair<QString, QString>> DurableAutosaveCoordinator::unkeptEdits() const {
  std::vector<std::pair<QString, QString>> edits;
  for (const State::Pending& edit : m_state->pending) {
    if (!edit.journaled) edits.emplace_back(edit.sceneId, edit.content);
  }
  return edits;
}

std::vector<std::pair<QString, QString>> DurableAutosaveCoordinator::pendingEdits() const {
  std::vector<std::pair<QString, QString>> edits;
  for (const State::Pending& edit : m_state->pending) edits.emplace_back(edit.sceneId, edit.content);
  return edits;
}

bool DurableAutosaveCoordinator::isSaving() const { return m_state->saving; }

QCoro::Task<void> DurableAutosaveCoordinator::beforeExternalWrite(QString sceneId, bool* remembered, QString* content) {
  return saveBeforeExternalWrite(m_state, std::move(sceneId), remembered, content);
}

void DurableAutosaveCoordinator::afterExternalWrite(const QString& sceneId, const QString& content) {
  if (!m_state->stillPending(sceneId, content)) return;
  ++m_state->editGeneration;
  m_state->dropPending(sceneId);
  if (m_state->pending.empty()) m_state->cancelTimer();
}

}  // namespace zelk
