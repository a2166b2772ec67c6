#pragma once
// Private to the story workspace's source files.
#include "core/async/event_loop.h"
#include "features/story/presentation/story_workspace_screen.h"

namespace zelk {

// What the final save needs after the widget is gone: the coordinator, the
// repository and the journal, and a guard the callbacks check.
struct StoryWorkspaceScreen::Shared {
  QPointer<StoryWorkspaceScreen> screen;
  bool disposed = false;
  std::shared_ptr<StoryRepositoryImpl> repository;
  std::shared_ptr<DurableDraftJournal> journal;
  std::unique_ptr<DurableAutosaveCoordinator> autosave;
  // The final save the session's close awaits.
  StreamSubscription closeFlush;
  StreamSubscription unsavedTexts;
  std::function<void()> unsavedEditsChanged;
  bool reportedUnsaved = false;
  // The coordinator's save, and where an unkept edit goes when the screen does.
  DurableAutosaveCoordinator::Save save;
  std::function<bool(QString, QString, std::function<QCoro::Task<void>()>)> holdUnkeptDraft;
  std::function<void(QString, QString)> releaseHeldDraft;

  // Tells the session when the editor starts or stops holding an unsaved
  // edit, on a later turn: a save drops its edit after its callbacks.
  static void postUnsavedState(const std::weak_ptr<Shared>& weak) {
    async::post([weak] {
      const auto shared = weak.lock();
      if (!shared || !shared->unsavedEditsChanged) return;
      const bool unsaved = shared->autosave->hasPendingEdits();
      if (unsaved == shared->reportedUnsaved) return;
      shared->reportedUnsaved = unsaved;
      shared->unsavedEditsChanged();
    });
  }
};

}  // namespace zelk
