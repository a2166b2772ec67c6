/*
 * Changes one scene's count on a copy of the state map and publishes the copy only if something
 * differs, so a repeated figure never reaches setState.
 */
#include "project_store/persistence/typed_draft_words.h"

namespace zelk {

void TypedDraftWords::set(const QString& sceneId, std::optional<std::int64_t> words) {
  std::map<QString, std::int64_t> next = state();
  const auto found = next.find(sceneId);
  if (words) {
    if (found != next.end() && found->second == *words) return;
    next[sceneId] = *words;
  } else {
    if (found == next.end()) return;
    next.erase(found);
  }
  setState(std::move(next));
}

}  // namespace zelk
