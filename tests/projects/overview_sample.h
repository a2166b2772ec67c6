#pragma once
// A novel with a drafted scene, two characters, a faction and four eras, as
// the overview poster and the centre pane show them in the tour.
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/projects/presentation/project_overview_poster.h"
#include "projects/overview_seed.h"

namespace zelk::testing {

inline void seedOverviewSample(ProjectDatabase& database, const QString& projectId) {
  OverviewSeed seed(database, projectId);
  const QString story = seed.story();
  seed.beat(seed.scene(story, seed.chapter(story)), QStringLiteral("Kabut turun di lembah Talvenor."));
  for (const char* name : {"Ilse Varn", "Wren of the Salt Roads"}) seed.character(name, 1);
  seed.faction(QStringLiteral("Salt Guild"));
  for (int era = 1; era <= 4; ++era) seed.era(QStringLiteral("Age %1").arg(era), era);
}

// The sample with a picture for each of its characters and its faction, by
// path, and a second faction whose picture is missing.
inline void seedOverviewPictures(ProjectDatabase& database, const QString& projectId, const QStringList& cast,
                                 const QString& faction) {
  OverviewSeed seed(database, projectId);
  const QString story = seed.story();
  seed.beat(seed.scene(story, seed.chapter(story)), QStringLiteral("Kabut turun di lembah Talvenor."));
  const char* names[] = {"Ilse Varn", "Wren of the Salt Roads", "Oren Hale", "Maren Ashdown"};
  for (qsizetype i = 0; i < cast.size() && i < 4; ++i) seed.character(names[i], int(i), cast[i]);
  seed.faction(QStringLiteral("Salt Guild"), faction);
  seed.faction(QStringLiteral("Tide Wardens"), faction + QStringLiteral(".gone.png"));
  for (int era = 1; era <= 4; ++era) seed.era(QStringLiteral("Age %1").arg(era), era);
}

// The poster has counted the sample's words. Its page is shown through a
// graphics view, outside the widget tree.
inline bool posterWordsShown(ProjectOverviewPoster* overview) {
  auto* poster = overview != nullptr ? overview->poster() : nullptr;
  auto* words = poster ? poster->stack()->findChild<QWidget*>(QStringLiteral("overview-progress-words")) : nullptr;
  return words != nullptr && words->accessibleName() != QLatin1String("0");
}

}  // namespace zelk::testing
