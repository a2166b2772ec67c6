/*
 * Derives the recommended sidebar groups by starting from what the project already holds and
 * adding what its genres suggest. Each genre is trimmed and lower-cased, then tried in two ways:
 * against the profile table, where one best profile is taken, and against the keyword lists, which
 * can add weapons and story items beyond that profile. Flags taken from contents or genres are
 * combined with "or", so a later genre can turn a group on but not off.
 */
#include "features/explorer/application/project_sidebar_module_policy.h"

#include <algorithm>

namespace zelk {

namespace {

QString normalised(const QString& genre) { return genre.trimmed().toLower(); }

// The phrases a profile matches: its key, except for the keys that stand for
// several words.
QStringList phrasesOf(const SidebarGenreProfile& profile) {
  // These keys must be spelled exactly as in profiles(), or the profile falls back to matching its
  // whole key. A genre of "military" would then miss the "war / military" row.
  if (profile.key == QLatin1String("science fiction")) {
    return {QStringLiteral("science fiction"), QStringLiteral("sci-fi"), QStringLiteral("science fantasy")};
  }
  if (profile.key == QLatin1String("war / military")) return {QStringLiteral("war"), QStringLiteral("military")};
  if (profile.key == QLatin1String("kingdom / epic")) return {QStringLiteral("kingdom"), QStringLiteral("epic")};
  if (profile.key == QLatin1String("comedy / satire")) return {QStringLiteral("comedy"), QStringLiteral("satire")};
  return {profile.key};
}

bool containsAny(const QString& genre, const QStringList& keywords) {
  return std::any_of(keywords.begin(), keywords.end(), [&](const QString& keyword) {
    return ProjectSidebarModulePolicy::containsWholePhrase(genre, keyword);
  });
}

}  // namespace

const std::vector<SidebarGenreProfile>& ProjectSidebarModulePolicy::profiles() {
  // The flags in a row stand for wardrobe, weapons and story items, in that order. Keys are lower
  // case because they are compared with lower-cased genres, and row order matters because it
  // settles ties in profileFor.
  static const std::vector<SidebarGenreProfile> table{
      {QStringLiteral("romance"), QStringLiteral("Romance"), true, false, true},
      {QStringLiteral("drama"), QStringLiteral("Drama"), true, false, true},
      {QStringLiteral("fantasy"), QStringLiteral("Fantasy"), true, true, true},
      {QStringLiteral("science fiction"), QStringLiteral("Science Fiction"), false, true, false},
      {QStringLiteral("mystery"), QStringLiteral("Mystery"), false, false, true},
      {QStringLiteral("thriller"), QStringLiteral("Thriller"), false, false, true},
      {QStringLiteral("crime"), QStringLiteral("Crime"), false, false, true},
      {QStringLiteral("detective"), QStringLiteral("Detective"), false, false, true},
      {QStringLiteral("horror"), QStringLiteral("Horror"), false, false, true},
      {QStringLiteral("gothic"), QStringLiteral("Gothic"), true, false, true},
      {QStringLiteral("historical"), QStringLiteral("Historical"), true, true, true},
      {QStringLiteral("adventure"), QStringLiteral("Adventure"), false, true, true},
      {QStringLiteral("action"), QStringLiteral("Action"), false, true, false},
      {QStringLiteral("war / military"), QStringLiteral("War / Military"), false, true, false},
      {QStringLiteral("political"), QStringLiteral("Political"), false, false, true},
      {QStringLiteral("dystopia"), QStringLiteral("Dystopia"), false, true, false},
      {QStringLiteral("kingdom / epic"), QStringLiteral("Kingdom / Epic"), true, true, true},
      {QStringLiteral("young adult"), QStringLiteral("Young Adult"), true, false, true},
      {QStringLiteral("coming-of-age"), QStringLiteral("Coming-of-age"), true, false, true},
      {QStringLiteral("family saga"), QStringLiteral("Family Saga"), true, false, true},
      {QStringLiteral("slice of life"), QStringLiteral("Slice of Life"), true, false, true},
      {QStringLiteral("comedy / satire"), QStringLiteral("Comedy / Satire"), true, false, true},
      {QStringLiteral("literary fiction"), QStringLiteral("Literary Fiction"), false, false, true},
      {QStringLiteral("magical realism"), QStringLiteral("Magical Realism"), true, false, true},
  };
  return table;
}

const QStringList& ProjectSidebarModulePolicy::weaponKeywords() {
  // Matching takes whole phrases and no word stems, so related forms such as "political" and
  // "politics" each need their own entry.
  static const QStringList keywords{QStringLiteral("fantasy"),    QStringLiteral("science fiction"),
                                    QStringLiteral("sci-fi"),     QStringLiteral("science fantasy"),
                                    QStringLiteral("political"),  QStringLiteral("politics"),
                                    QStringLiteral("historical"), QStringLiteral("war"),
                                    QStringLiteral("military"),   QStringLiteral("dystopia"),
                                    QStringLiteral("kingdom"),    QStringLiteral("epic")};
  return keywords;
}

const QStringList& ProjectSidebarModulePolicy::storyItemKeywords() {
  static const QStringList keywords{
      QStringLiteral("romance"),  QStringLiteral("romantic"), QStringLiteral("drama"),     QStringLiteral("mystery"),
      QStringLiteral("thriller"), QStringLiteral("crime"),    QStringLiteral("detective"), QStringLiteral("historical"),
      QStringLiteral("fantasy"),  QStringLiteral("horror"),   QStringLiteral("gothic"),    QStringLiteral("adventure")};
  return keywords;
}

bool ProjectSidebarModulePolicy::containsWholePhrase(const QString& text, const QString& phrase) {
  const QString space(QLatin1Char(' '));
  // Padding both sides with spaces lets a phrase at the start or end of the text match like one in
  // the middle. "war" is found in "war drama" but not in "warfare". The comparison is
  // case-sensitive, so callers pass normalised text.
  return (space + text + space).contains(space + phrase + space);
}

std::optional<SidebarGenreProfile> ProjectSidebarModulePolicy::profileFor(const QString& genre) {
  const QString text = normalised(genre);
  std::optional<SidebarGenreProfile> best;
  qsizetype longest = 0;
  for (const SidebarGenreProfile& profile : profiles()) {
    for (const QString& phrase : phrasesOf(profile)) {
      // The strict comparison keeps the earlier profile on a tie. "crime drama" matches two
      // phrases of length 5, and drama stands first in the table, so its profile wins and wardrobe
      // is recommended. "historical romance" takes historical, 10 characters against 7.
      if (phrase.size() > longest && containsWholePhrase(text, phrase)) {
        best = profile;
        longest = phrase.size();
      }
    }
  }
  return best;
}

ProjectSidebarModulePreferences ProjectSidebarModulePolicy::recommend(const QStringList& genres, bool hasProps,
                                                                      bool hasWardrobes, bool hasWeapons) {
  // Blank genres are dropped here, so a project whose stories name no genre is judged by its
  // contents alone.
  QStringList texts;
  for (const QString& genre : genres) {
    const QString text = normalised(genre);
    if (!text.isEmpty()) texts << text;
  }
  ProjectSidebarModulePreferences value;
  // Content sets the starting values: a group that already has items stays recommended whatever
  // the genres say.
  value.wardrobe = hasWardrobes;
  value.weapons = hasWeapons;
  value.storyItems = hasProps;
  for (const QString& text : texts) {
    if (const std::optional<SidebarGenreProfile> profile = profileFor(text)) {
      value.wardrobe = value.wardrobe || profile->wardrobe;
      value.weapons = value.weapons || profile->weapons;
      value.storyItems = value.storyItems || profile->storyItems;
    }
    // Runs whether or not a profile was found. "politics" has no profile yet turns weapons on.
    // "science fantasy" takes the science fiction profile, which leaves story items off, and the
    // keyword "fantasy" then turns them on. Wardrobe has no keyword list, so it stays off there
    // unless the project holds wardrobes.
    value.weapons = value.weapons || containsAny(text, weaponKeywords());
    value.storyItems = value.storyItems || containsAny(text, storyItemKeywords());
  }
  // These values are fixed: neither genres nor contents bear on them.
  value.creatures = true;
  value.armor = true;
  value.accessories = true;
  value.factions = false;
  value.relationshipMap = false;
  return value;
}

}  // namespace zelk
