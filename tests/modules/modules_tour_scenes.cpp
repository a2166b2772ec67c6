// The content capability matrix unfiltered, filtered, empty and with a card
// expanded, wide and narrow; each engine module page; the studio pages.
#include "features/content_capabilities/presentation/content_capability_matrix_screen.h"
#include "features/content_capabilities/presentation/content_capability_views.h"
#include "features/engines/presentation/animation_preview_panel.h"
#include "features/engines/presentation/audio_meter_panel.h"
#include "features/engines/presentation/creative_os_panel.h"
#include "features/engines/presentation/knowledge_engine_panel.h"
#include "features/engines/presentation/metaverse_studio_panel.h"
#include "features/engines/presentation/publishing_panel.h"
#include "features/engines/presentation/render_preview_panel.h"
#include "features/engines/presentation/virtual_production_panel.h"
#include "features/engines/presentation/xr_studio_panel.h"
#include "features/studio/presentation/studio_management_panel.h"
#include "shell/shell_tour_fixture.h"
#include "support/tour/tour_scenes.h"

#include <QLineEdit>

namespace zelk::testing {
namespace {

// The scenes here are built from constants written in the list, so there is no state to share. The
// type exists because TourScenes takes a fixture, and matrixScenes leaves its parameter unnamed.
struct NoFixture : TourFixture {};

// Builds a fresh screen, lets arrange change it, and then hands it to inFrame, so filters and
// expanded rows are in place before the frame gets its size. The default arrange is an empty
// std::function, which would throw if called, hence the test before the call.
QWidget* matrix(QSize size, const std::function<void(ContentCapabilityMatrixScreen&)>& arrange = {}) {
  auto* screen = new ContentCapabilityMatrixScreen;
  if (arrange) arrange(*screen);
  return inFrame(screen, size);
}

// Both ids must name rows that exist at this point, since the found pointer is used straight away.
// The rows are opened before the search text is set, so the lookup runs on a matrix this function
// has not yet filtered.
void expandReaderAndStory(ContentCapabilityMatrixScreen& screen) {
  for (const char* id : {"content-module-story", "content-module-reader-annotations"}) {
    screen.findChild<CapabilityModuleRow*>(QString::fromLatin1(id))->setExpanded(true);
  }
  screen.searchField()->setText(QStringLiteral("annotations"));
}

std::vector<TourScene> matrixScenes(NoFixture&) {
  // The two sizes are locals, and the makers below run after this function has returned, so they
  // capture them by value.
  const QSize wide(1280, 720);
  const QSize narrow(460, 820);
  return {
      {"content-capabilities", [wide] { return matrix(wide); }},
      {"content-capabilities-filtered",
       [wide] {
         return matrix(wide, [](ContentCapabilityMatrixScreen& screen) {
           // Maturity and search text are set together, so this scene shows both filters at work
           // at once.
           screen.selectMaturity(ContentModuleMaturity::domainOnly);
           screen.searchField()->setText(QStringLiteral("validasi"));
         });
       }},
      {"content-capabilities-empty",
       [wide] {
         return matrix(wide, [](ContentCapabilityMatrixScreen& screen) {
           // No search text here: the maturity choice alone decides what is listed.
           screen.selectMaturity(ContentModuleMaturity::full);
         });
       }},
      {"content-capabilities-expanded",
       [wide] {
         return matrix(wide, [](ContentCapabilityMatrixScreen& screen) {
           // Same order as in expandReaderAndStory: find and open the row first, then filter.
           screen.findChild<CapabilityModuleRow*>(QStringLiteral("content-module-bible"))->setExpanded(true);
           screen.searchField()->setText(QStringLiteral("canon"));
         });
       }},
      {"content-capabilities-narrow", [narrow] { return matrix(narrow); }},
      {"content-capabilities-narrow-expanded", [narrow] { return matrix(narrow, expandReaderAndStory); }},
      {"content-capabilities-medium-expanded", [] { return matrix({700, 900}, expandReaderAndStory); }},
      {"engine-publishing", [] { return new PublishingPanel(3, QStringLiteral("1.2.0")); }},
      {"engine-virtual-production", [] { return new VirtualProductionPanel(3, 0, 20.0); }},
      {"engine-animation", [] { return new AnimationPreviewPanel(0.0, 2.0, 2); }},
      {"engine-audio", [] { return new AudioMeterPanel(-18.0, -6.0); }},
      {"engine-render", [] { return new RenderPreviewPanel(0, 0, 320, 180); }},
      {"engine-creative-os", [] { return new CreativeOsPanel(1, QStringLiteral("idea")); }},
      {"engine-knowledge", [] { return new KnowledgeEnginePanel(3, 2); }},
      {"engine-metaverse", [] { return new MetaverseStudioPanel(1, 2); }},
      {"engine-xr-studio", [] { return new XrStudioPanel(QStringLiteral("idle"), 2); }},
      {"studio-management",
       [] { return new StudioManagementPanel(QStringLiteral("Zelk Studio"), QStringLiteral("enterprise")); }},
      {"studio-command-center",
       [] {
         // The same values the module tests look for as labels on the routed page, such as
         // "Agents: 2" and "Workspace: Overview".
         return new StudioCommandCenter(
             {QStringLiteral("Zelk Studio"), QStringLiteral("enterprise"), 2, 0, 0, QStringLiteral("Overview")});
       }},
  };
}

// Nothing else in this file refers to this object. Constructing it with the group name and the
// maker function is all that is needed here.
const TourScenes<NoFixture> kMatrixScenes("modules", matrixScenes);

}  // namespace
}  // namespace zelk::testing
