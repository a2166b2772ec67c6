// The project bible page over the sample bible, compact and wide.
#include "bible/bible_tour_samples.h"
#include "core/persistence/project_session.h"
#include "features/bible/presentation/project_bible_screen.h"
#include "shell/shell_tour_fixture.h"
#include "support/tour/tour_scenes.h"

#include <QLabel>

namespace zelk::testing {
namespace {

// Loaded once no section still shows its loading text.
bool bibleLoaded(QWidget* root) {
  for (const QLabel* label : root->findChildren<QLabel*>()) {
    if (label->text().startsWith(QStringLiteral("Memuat"))) return false;
  }
  // The figures are counted after the first paint.
  for (const QLabel* label : root->findChildren<QLabel*>(QStringLiteral("bible-metric-value"))) {
    if (label->text().startsWith(QStringLiteral("\u2014"))) return false;
  }
  return root->findChild<QWidget*>(QStringLiteral("bible-faction-tour-faction-1")) != nullptr;
}

std::vector<TourScene> bibleScenes(ShellTour& tour) {
  std::vector<TourScene> scenes;
  for (const auto& [name, size] : {std::pair{"bible-compact", QSize(600, 1600)}, std::pair{"bible-wide", QSize(1280, 1100)}}) {
    scenes.push_back({QString::fromLatin1(name),
                      [&tour, size]() -> QWidget* {
                        const std::shared_ptr<ProjectSession> session = tour.open(tour.project);
                        // The scenes share one project: the sample goes in once.
                        if (session->database()
                                .query(QStringLiteral("SELECT 1 FROM factions WHERE asset_id = 'tour-faction-1'"))
                                .empty()) {
                          seedBibleSample(session->database(), tour.project);
                        }
                        return inFrame(new ProjectBibleScreen(*tour.container), size);
                      },
                      bibleLoaded,
                      [&tour] { blockingWait(tour.container->notifier(projectSessionProvider)->closeProject()); }});
  }
  return scenes;
}

const TourScenes<ShellTour> kBible("bible", bibleScenes);

}  // namespace
}  // namespace zelk::testing
