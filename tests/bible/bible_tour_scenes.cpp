// The project bible page over the sample bible, compact.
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
  return root->findChild<QWidget*>(QStringLiteral("bible-faction-tour-faction-1")) != nullptr;
}

std::vector<TourScene> bibleScenes(ShellTour& tour) {
  return {{QStringLiteral("bible-compact"),
           [&tour]() -> QWidget* {
             const std::shared_ptr<ProjectSession> session = tour.open(tour.project);
             seedBibleSample(session->database(), tour.project);
             return inFrame(new ProjectBibleScreen(*tour.container), QSize(600, 1600));
           },
           bibleLoaded,
           [&tour] { blockingWait(tour.container->notifier(projectSessionProvider)->closeProject()); }}};
}

const TourScenes<ShellTour> scenes("bible", bibleScenes);

}  // namespace
}  // namespace zelk::testing
