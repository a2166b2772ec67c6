#pragma once
// What the story repository hands out: a story as a tree of chapters and
// scenes, search hits and the character lines shown beside a scene.
#include "database/project/tables/scene_satellites.h"
#include "database/project/tables/story_scenes.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zelk {

struct StoryModel {
  QString id;
  QString title;
  QString synopsis;
  QString genre;
  QString status;
  bool operator==(const StoryModel&) const = default;
};

struct StorySceneNode {
  QString id;
  QString title;
  std::vector<db::SceneCharacter> characters;
  std::optional<db::SceneEnvironmentContext> environment;
  // Every beat row of the scene, its draft row (beat type "draft") included.
  std::vector<db::SceneBeat> beats;
};

struct StoryChapterNode {
  QString id;
  QString title;
  std::vector<StorySceneNode> scenes;
};

struct StoryHierarchy {
  StoryModel story;
  std::vector<StoryChapterNode> chapters;
  // Every scene of the story, a scene whose chapter is missing included.
  std::vector<StorySceneNode> scenes;
};

struct StoryStructureCounts {
  int chapters = 0;
  int scenes = 0;
  bool operator==(const StoryStructureCounts&) const = default;
};

struct NovelSearchResult {
  QString sceneId;
  QString sceneTitle;
  QString chapterTitle;
  int hitCount = 0;
  bool operator==(const NovelSearchResult&) const = default;
};

struct CharacterQuickRef {
  QString name;
  QString summary;
  QString role;
  bool operator==(const CharacterQuickRef&) const = default;
};

}  // namespace zelk
