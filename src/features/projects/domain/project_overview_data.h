#pragma once
// The figures and lists of a project as its overview and status bar show
// them. The empty value (all zero, no entries) stands for missing data.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace zelk {

struct OverviewEntry {
  QString id;  // the asset id
  QString name;
  std::optional<QString> imagePath;

  bool operator==(const OverviewEntry& other) const = default;
};

struct ProjectOverviewData {
  std::int64_t chapters = 0;
  std::int64_t scenes = 0;
  std::int64_t words = 0;
  std::int64_t assets = 0;
  std::vector<OverviewEntry> characters;  // oldest asset first
  std::vector<OverviewEntry> factions;    // by name
  QStringList eras;                       // by order index
  // The stored draft words of each scene (the status bar's figures only),
  // so a draft open in an editor can be counted as typed instead.
  std::map<QString, std::int64_t> sceneWords;

  static ProjectOverviewData empty() { return {}; }
  // Only the four counts, as the status bar reads them.
  static ProjectOverviewData counts(std::int64_t chapters, std::int64_t scenes, std::int64_t words,
                                    std::int64_t assets) {
    ProjectOverviewData data;
    data.chapters = chapters;
    data.scenes = scenes;
    data.words = words;
    data.assets = assets;
    return data;
  }
  bool operator==(const ProjectOverviewData& other) const = default;
};

}  // namespace zelk
