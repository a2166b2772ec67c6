#pragma once
// What the inspector shows of a story: its row and its chapter and scene
// counts, for the open session only, read again when the session changes.
// An unknown story or one of another project fails both.
#include "core/state/future_provider.h"
#include "features/story/domain/story_models.h"

#include <optional>

namespace zelk {

QCoro::Task<std::optional<StoryModel>> loadStoryInspector(Ref ref, QString storyId);
QCoro::Task<std::optional<StoryStructureCounts>> loadStoryInspectorCounts(Ref ref, QString storyId);

// None without a session.
inline const FutureProviderFamily<std::optional<StoryModel>, QString> storyInspectorProvider{"storyInspectorProvider",
                                                                                             loadStoryInspector};
inline const FutureProviderFamily<std::optional<StoryStructureCounts>, QString> storyInspectorCountsProvider{
    "storyInspectorCountsProvider", loadStoryInspectorCounts};

}  // namespace zelk
