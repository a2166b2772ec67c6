// The scene workspace scrolled to its beats, and the timeline page in edit
// and preview mode over clips on several tracks, one of them selected. The
// top of the scene workspace is the route set's "/scene".
#include "features/story/presentation/scene_workspace_screen.h"
#include "features/story/presentation/timeline_workspace_screen.h"
#include "project_store/persistence/project_session.h"
#include "shell/shell_tour_fixture.h"
#include "support/tour/tour_scenes.h"
#include "timeline/timeline_tour_samples.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace zelk::testing {
namespace {

// Finishes at once without an error, so the view would keep a moved clip where it was dropped;
// nothing is stored.
QCoro::Task<void> noMove(TimelineClipModel, TimelineClipModel) { co_return; }

// The length of 12 matches the end of the latest sample clip. The screen has no parent, so whoever
// calls this owns it.
TimelineWorkspaceScreen* timeline() {
  auto* screen = new TimelineWorkspaceScreen(QStringLiteral("Harbour at Dusk"), 12, sampleTimelineClips(), noMove);
  screen->resize(1280, 720);
  return screen;
}

SceneWorkspaceScreen* sceneWorkspace(ShellTour& tour) {
  auto* screen = new SceneWorkspaceScreen(*tour.container, kTourSceneId, kTourSceneTitle, {});
  screen->resize(1280, 720);
  return screen;
}

// The order matters: the first scene seeds the project and closes it, and the second reopens the
// same project. Run alone, the second would find no beats and never become ready.
std::vector<TourScene> timelineScenes(ShellTour& tour) {
  return {
      {QStringLiteral("scene-workspace-beats"),
       [&tour] {
         seedSceneSample(tour.open(tour.project)->database());
         return sceneWorkspace(tour);
       },
       [](QWidget* root) {
         auto* screen = static_cast<SceneWorkspaceScreen*>(root);
         // The ready step is polled, so it has to bear being called again; until the beats are
         // there it just asks for another turn.
         if (screen->beats().empty()) return false;
         QScrollBar* bar = screen->findChild<QScrollArea*>()->verticalScrollBar();
         bar->setValue(bar->maximum());
         // Before the page is taller than its viewport the maximum is 0, and 0 == 0 would pass for
         // scrolled to the end; hence the first condition.
         return bar->maximum() > 0 && bar->value() == bar->maximum();
       },
       [&tour] { blockingWait(tour.container->notifier(projectSessionProvider)->closeProject()); }},
      {QStringLiteral("scene-workspace-add-beat"),
       [&tour] {
         // The scene the beats scene above seeded.
         tour.open(tour.project);
         return sceneWorkspace(tour);
       },
       [](QWidget* root) {
         auto* screen = static_cast<SceneWorkspaceScreen*>(root);
         if (screen->beats().empty()) return false;
         auto* dialog = root->findChild<QDialog*>(QStringLiteral("add-beat-dialog"));
         // The first poll with beats opens the dialog and reports not ready. Later polls find it
         // by name, so the button is clicked only once.
         if (dialog == nullptr) {
           root->findChild<QPushButton*>(QStringLiteral("scene-add-beat"))->click();
           return false;
         }
         auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("add-beat-content"));
         // Filled only while empty, so repeated polls leave the text alone.
         if (field->text().isEmpty()) field->setText(QStringLiteral("Ilse hides the lantern under her coat"));
         return dialog->isVisible();
       },
       [&tour] {
         // The dialog is a top-level window, so it is looked for among those. It is rejected, and
         // the events that queues are run, before the project under it closes.
         for (QWidget* window : QApplication::topLevelWidgets()) {
           if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible()) dialog->reject();
         }
         drainEvents();
         blockingWait(tour.container->notifier(projectSessionProvider)->closeProject());
       }},
      {QStringLiteral("timeline-edit"),
       [] {
         TimelineWorkspaceScreen* screen = timeline();
         // Second 4.5 is where the selected clip c8 starts, so the playhead stands on its left
         // edge.
         screen->seek(4.5);
         screen->selectClip(QStringLiteral("c8"));
         return screen;
       }},
      {QStringLiteral("timeline-preview"),
       [] {
         TimelineWorkspaceScreen* screen = timeline();
         // Second 6.3 falls in the gap between the character clips (c1 ends at 6, c2 starts at
         // 6.5), while c5 and c8 still run.
         screen->seek(6.3);
         screen->setPreviewMode(true);
         return screen;
       }},
  };
}

// Constructing this object is what hands the scenes over under the name "timeline"; nothing else
// here refers to it.
const TourScenes<ShellTour> kTimeline("timeline", timelineScenes);

}  // namespace
}  // namespace zelk::testing
