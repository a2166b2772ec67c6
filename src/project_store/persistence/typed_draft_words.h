#pragma once
// The words of every draft open in an editor as it stands on screen, saved or
// not, by scene id. The status bar counts these in place of the stored
// drafts, so its figure follows the typing rather than the autosave.
#include "core/state/notifier.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace zelk {

class TypedDraftWords final : public Notifier<std::map<QString, std::int64_t>> {
 public:
  std::map<QString, std::int64_t> build() override { return {}; }
  // None once the scene is no longer in an editor.
  void set(const QString& sceneId, std::optional<std::int64_t> words);
};

inline const NotifierProvider<TypedDraftWords> typedDraftWordsProvider{"typedDraftWordsProvider"};

}  // namespace zelk
