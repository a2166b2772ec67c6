#pragma once
// Which optional groups the explorer shows for one project, and the form of
// the project's `manifest/sidebar_modules.json`:
//
//   {
//     "version": 5,
//     "factions": false,
//     "relationshipMap": false,
//     "weapons": ..., "storyItems": ..., "wardrobe": ...,
//     "creatures": ..., "armor": ..., "accessories": ...
//   }
//
// Files of versions 1 to 5 are read; each version added keys, and a key
// newer than the file's version takes its old default whatever the file
// holds. `factions` and `relationshipMap` are legacy flags nothing reads.
#include <QByteArray>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace zelk {

struct ProjectSidebarModulePreferences {
  bool factions = false;
  bool relationshipMap = false;
  bool weapons = false;
  bool storyItems = false;
  bool wardrobe = true;
  bool creatures = true;
  bool armor = true;
  bool accessories = true;

  static constexpr int kVersion = 5;

  // What the explorer follows while no project is open, and while the
  // project's own value loads or has failed.
  static ProjectSidebarModulePreferences builtInDefault() {
    ProjectSidebarModulePreferences value;
    value.relationshipMap = true;
    return value;
  }

  // The legacy flags are always written false.
  nlohmann::ordered_json toJson() const;
  // The file's text: two-space indentation and a final line feed.
  QByteArray toFileText() const;
  // None for a document that is not an object, has a version outside 1..5,
  // or lacks a boolean its version requires.
  static std::optional<ProjectSidebarModulePreferences> tryFromJson(const nlohmann::ordered_json& json);

  bool operator==(const ProjectSidebarModulePreferences&) const = default;
};

}  // namespace zelk
