#pragma once
// Makes each edit of the scene editor survive a crash at once and reach the
// database soon: an edit is staged in the draft journal (one that empties
// the scene as cleared), a debounced save writes it to the database, and
// only a successful save acknowledges the journal entry. One save runs at a time.
//
// Each scene keeps its own pending edit, so an edit of one scene never
// replaces the unsaved edit of another; a save writes every pending scene.
// A failed save keeps its scene pending (and its journal entry) until the
// next edit, saveNow() or dispose().
//
// Everything runs on the UI thread. Running operations share the
// coordinator's state, so they may outlive it; the journal, the timer
// source and the callbacks must not.
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelk {

class DurableDraftJournal;
class TimerSource;

class DurableAutosaveCoordinator {
 public:
  static constexpr std::chrono::milliseconds kDebounce{1500};

  using Save = std::function<QCoro::Task<void>(QString sceneId, QString content)>;
  using ErrorCallback = std::function<void(const QString& sceneId, const QString& content, std::exception_ptr error)>;
  using SceneCallback = std::function<void(const QString& sceneId, const QString& content)>;

  struct Callbacks {
    ErrorCallback onError;
    SceneCallback onSaved;
    SceneCallback onSaveStarted;
  };

  // Without a journal nothing is staged or acknowledged.
  DurableAutosaveCoordinator(Save save, DurableDraftJournal* journal, TimerSource& timers, Callbacks callbacks,
                             std::chrono::milliseconds debounce = kDebounce);
  ~DurableAutosaveCoordinator();
  DurableAutosaveCoordinator(const DurableAutosaveCoordinator&) = delete;
  DurableAutosaveCoordinator& operator=(const DurableAutosaveCoordinator&) = delete;

  // Stages the text (blank text as cleared) and restarts the debounce once staged.
  // Never fails: a staging error goes to onError while the edit is current.
  QCoro::Task<void> onDraftChanged(QString sceneId, QString content);
  // Saves every pending scene now, or waits for the running save and saves
  // what it left. Save errors go to onError.
  QCoro::Task<void> saveNow();
  // Stops the debounce and saves until nothing is pending or running.
  QCoro::Task<void> dispose();
  // The final save before the database closes: saves until nothing is
  // running, then throws the last save error while an edit is still pending
  // (its journal entry stays), or UnkeptEditsError with its message when
  // the journal does not hold such an edit either. The coordinator stays
  // usable.
  QCoro::Task<void> flush();

  // Saves the scene's pending edit, runs `write` (which overwrites the
  // scene's stored draft) and then drops that edit if it is still pending,
  // so the overwritten text is never saved over the write. When that save
  // fails, its error reaches the caller and `write` does not run: the edit
  // stays pending and in the journal. Errors of `write` reach the caller,
  // and then nothing is dropped.
  template <typename Write>
  auto aroundExternalDraftWrite(QString sceneId, Write write) -> std::invoke_result_t<Write&>;

  // The scene's edit not yet known to be saved.
  std::optional<QString> pendingContent(const QString& sceneId) const;
  bool hasPendingEdits() const;
  // The pending edits the journal does not hold either, as scene and text.
  std::vector<std::pair<QString, QString>> unkeptEdits() const;
  // Every pending edit, journaled or not, as scene and text.
  std::vector<std::pair<QString, QString>> pendingEdits() const;
  bool isSaving() const;

  struct State;

 private:
  QCoro::Task<void> beforeExternalWrite(QString sceneId, bool* remembered, QString* content);
  void afterExternalWrite(const QString& sceneId, const QString& content);

  std::shared_ptr<State> m_state;
};

namespace detail {

template <typename Result, typename Write>
QCoro::Task<Result> runAroundExternalDraftWrite(QString sceneId, Write write,
                                                std::function<QCoro::Task<void>(QString, bool*, QString*)> before,
                                                std::function<void(const QString&, const QString&)> after) {
  bool remembered = false;
  QString content;
  co_await before(sceneId, &remembered, &content);
  if constexpr (std::is_void_v<Result>) {
    co_await write();
    if (remembered) after(sceneId, content);
  } else {
    Result result = co_await write();
    if (remembered) after(sceneId, content);
    co_return result;
  }
}

}  // namespace detail

template <typename Write>
auto DurableAutosaveCoordinator::aroundExternalDraftWrite(QString sceneId, Write write)
    -> std::invoke_result_t<Write&> {
  using Task = std::invoke_result_t<Write&>;
  using Result = typename Task::value_type;
  std::function<QCoro::Task<void>(QString, bool*, QString*)> before = [this](QString id, bool* kept, QString* text) {
    return beforeExternalWrite(std::move(id), kept, text);
  };
  std::function<void(const QString&, const QString&)> after = [this](const QString& id, const QString& text) {
    afterExternalWrite(id, text);
  };
  return detail::runAroundExternalDraftWrite<Result>(std::move(sceneId), std::move(write), std::move(before),
                                                     std::move(after));
}

}  // namespace zelk
