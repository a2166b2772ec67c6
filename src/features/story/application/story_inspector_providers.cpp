/*
 * Reads one story for the inspector, once as its row and once as its chapter and scene counts.
 * Both coroutines take the open session from the ref, give nullopt without one, and build a
 * repository that serves this single read.
 */
#include "features/story/application/story_inspector_providers.h"

#include "core/errors.h"
#include "core/time/project_clock_provider.h"
#include "features/story/data/story_repository_impl.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

QCoro::Task<std::optional<StoryModel>> loadStoryInspector(Ref ref, QString storyId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  StoryRepositoryImpl repository(session->database(), session->manifest().projectId(),
                                 *ref.read(projectClockProvider));
  std::optional<StoryModel> story = repository.getStory(storyId);
  // getStory answers nullopt for an unknown story, which callers here would take for a closed
  // session, so it becomes an error.
  if (!story) throw StateError(QStringLiteral("Story not found"));
  co_return story;
}

QCoro::Task<std::optional<StoryStructureCounts>> loadStoryInspectorCounts(Ref ref, QString storyId) {
  const std::shared_ptr<ProjectSession> session = openProjectSession(ref);
  if (!session) co_return std::nullopt;
  StoryRepositoryImpl repository(session->database(), session->manifest().projectId(),
                                 *ref.read(projectClockProvider));
  // countStructure checks the story itself and throws the same error.
  co_return repository.countStructure(storyId);
}

}  // namespace zelk
