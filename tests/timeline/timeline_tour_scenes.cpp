// The scene workspace scrolled to its beats, and the timeline page in edit
// and preview mode over clips on several tracks, one of them selected. The
// top of the scene workspace is the route set's "/scene".
#include "core/persistence/project_session.h"
#include "features/story/presentation/scene_workspace_screen.h"
#include "features/story/presentation/timeline_workspace_screen.h"
#include "shell/shell_tour_fixture.h"
#include "support/tour/tour_scenes.h"
#include "timeline/timeline_tour_samples.h"

#include <QScrollArea>
#include <QScrollBar>

namespace zelk::testing {
namespace {

QCoro::Task<void> noMove(TimelineClipModel, TimelineClipModel) { co_return; }

TimelineWorkspaceScreen* timeline() {
  auto* screen = new TimelineWorkspaceScreen(QStringLiteral("Harbour at Dusk"), 12, sampleTimelineClips(), noMove);
  screen->resize(1280, 720);
  return screen;
}

std::vector<TourScene> timelineScenes(ShellTour& tour) {
  return {
      {QStringLiteral("scene-workspace-beats"),
       [&tour] {
         seedSceneSample(tour.open(tour.project)->database());
         auto* screen = new SceneWorkspaceScreen(*tour.container, kTourSceneId, kTourSceneTitle, {});
         screen->resize(1280, 720);
         return screen;
       },
       [](QWidget* root) {
         auto* screen = static_cast<SceneWorkspaceScreen*>(root);
         if (screen->beats().empty()) return false;
         QScrollBar* bar = screen->findChild<QScrollArea*>()->verticalScrollBar();
         bar->setValue(bar->maximum());
         return bar->maximum() > 0 && bar->value() == bar->maximum();
       },
       [&tour] { blockingWait(tour.container->notifier(projectSessionProvider)->closeProject()); }},
      {QStringLiteral("timeline-edit"),
       [] {
         TimelineWorkspaceScreen* screen = timeline();
         screen->seek(4.5);
         screen->selectClip(QStringLiteral("c8"));
         return screen;
       }},
      {QStringLiteral("timeline-preview"),
       [] {
         TimelineWorkspaceScreen* screen = timeline();
         screen->seek(6.3);
         screen->setPreviewMode(true);
         return screen;
       }},
  };
}

const TourScenes<ShellTour> kTimeline("timeline", timelineScenes);

}  // namespace
}  // namespace zelk::testing
