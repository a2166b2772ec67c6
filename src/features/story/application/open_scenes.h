#pragma once
// The scene each story had open in its editor, for the app's run: a story
// screen built again (back from another route, another tab, the dashboard's
// "Continue writing") opens that scene, not the story's first.
#include "core/state/notifier.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>

namespace zelk {

// By project id and story id.
using OpenSceneMap = std::map<std::pair<QString, QString>, QString>;

class OpenScenes final : public Notifier<OpenSceneMap> {
 public:
  OpenSceneMap build() override { return {}; }
  void set(const QString& projectId, const QString& storyId, const QString& sceneId);
  std::optional<QString> of(const QString& projectId, const QString& storyId) const;
};

inline const NotifierProvider<OpenScenes> openScenesProvider{"openScenesProvider"};

}  // namespace zelk
