/*
 * Turns a story and its structure counts, either of which may be absent, into the properties,
 * counts and notes of the shared inspector panel. The view watches one provider for each under its
 * asset id, reduces each state to a pointer or null, and hands both to a single function that
 * holds the fallback texts. The two are handled apart, so either can arrive first.
 */
#include "features/story/presentation/story_inspector.h"

#include "core/state/provider_watcher.h"
#include "features/story/application/story_inspector_providers.h"

namespace zelk {

namespace {

// Peels two layers: the state may have no value yet, and the value may itself be an empty
// optional. Both give null. The caller keeps the state alive while it uses the pointer.
template <typename T>
const T* valueOf(const AsyncValue<std::optional<T>>& state) {
  const std::optional<T>* value = state.valueOrNull();
  return value && *value ? &**value : nullptr;
}

}  // namespace

ReferenceInspectorContent storyInspectorContent(const StoryModel* story, const StoryStructureCounts* counts) {
  ReferenceInspectorContent content;
  QString status = QStringLiteral("Loading");
  if (story != nullptr) status = story->status.isEmpty() ? QStringLiteral("Draft") : story->status;
  content.properties = {{QStringLiteral("Name"), story ? story->title : QString()},
                        {QStringLiteral("Type"), QStringLiteral("Novel")},
                        {QStringLiteral("Genre"), story ? story->genre : QString()},
                        {QStringLiteral("Status"), status}};
  const QString none = QStringLiteral("—");
  // A known count of zero reads "0"; the dash is kept for counts that are not there.
  content.counts = {{QStringLiteral("Chapters"), counts ? QString::number(counts->chapters) : none,
                     QStringLiteral("inspector_layers_outlined")},
                    {QStringLiteral("Scenes"), counts ? QString::number(counts->scenes) : none,
                     QStringLiteral("inspector_description_outlined")}};
  content.notes = story ? story->synopsis : QString();
  return content;
}

StoryInspector::StoryInspector(ProviderContainer& providers, QString storyId, QWidget* parent)
    : AssetInspectorView(providers, std::move(storyId), QStringLiteral("story-inspector"), parent) {
  // Called from this constructor because a virtual call made while the base is being constructed
  // would not reach the buildBody override.
  start();
}

QWidget* StoryInspector::buildBody() {
  const auto story = watcher().watch(storyInspectorProvider(assetId()));
  const auto counts = watcher().watch(storyInspectorCountsProvider(assetId()));
  return new ReferenceInspectorPanel(storyInspectorContent(valueOf(story), valueOf(counts)));
}

}  // namespace zelk
