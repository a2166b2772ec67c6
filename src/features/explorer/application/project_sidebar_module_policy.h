#pragma once
// Recommends the explorer's optional groups for a project without a
// preferences file, from its story genres and what it already holds.
#include "features/explorer/application/project_sidebar_module_preferences.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelk {

struct SidebarGenreProfile {
  QString key;
  // Carried with the profile; not shown anywhere.
  QString label;
  bool wardrobe = false;
  bool weapons = false;
  bool storyItems = false;
};

class ProjectSidebarModulePolicy {
 public:
  static const std::vector<SidebarGenreProfile>& profiles();
  static const QStringList& weaponKeywords();
  static const QStringList& storyItemKeywords();

  // The profile whose phrase is the longest whole phrase of the trimmed,
  // lower-cased genre; on equal lengths the earlier profile.
  static std::optional<SidebarGenreProfile> profileFor(const QString& genre);

  static ProjectSidebarModulePreferences recommend(const QStringList& genres, bool hasProps, bool hasWardrobes,
                                                   bool hasWeapons);

  // Whether `phrase` stands in `text` between spaces (or its ends): "sci-fi"
  // is a whole phrase of "dark sci-fi" but not of "sci-fi/horror".
  static bool containsWholePhrase(const QString& text, const QString& phrase);
};

}  // namespace zelk
