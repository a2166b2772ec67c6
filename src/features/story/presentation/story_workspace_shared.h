#pragma once
// Private to the story workspace's source files.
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
};

}  // namespace zelk
