// The preview screens on the other side of their breakpoints (the route
// pictures show them wide), the create-universe wizard at each step and the
// portability wizard with assets chosen.
#include "core/state/provider_container.h"
#include "features/cinema/presentation/cinema_workspace_screen.h"
#include "features/cinematic_production/presentation/cinematic_production_workspace_screen.h"
#include "features/game/presentation/game_creation_dashboard_screen.h"
#include "features/game/presentation/level_editor_screen.h"
#include "features/multiverse/presentation/create_universe_wizard_screen.h"
#include "features/multiverse/presentation/multiverse_workspace_screen.h"
#include "features/multiverse/presentation/portability_wizard_screen.h"
#include "features/multiverse/presentation/universe_switcher_screen.h"
#include "features/multiverse/presentation/variant_inspector_screen.h"
#include "features/world/presentation/world_health_dashboard_screen.h"
#include "features/world/presentation/world_simulation_workspace_screen.h"
#include "shared/widgets/preview/preview_mark_row.h"
#include "shell/shell_tour_fixture.h"
#include "support/tour/tour_scenes.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMouseEvent>

namespace zelk::testing {
namespace {

// Supplies the scenes of the "previews" tour: each pairs a picture name with a function that
// builds a screen in a frame of a fixed size. Plain scenes frame the screen as it starts, while
// afterTaps first presses controls or fills in a name to reach a later state. The fixture holds
// the providers that the cinema scene refers to, so it must outlive the scene functions.
struct PreviewTour : TourFixture {
  ProviderContainer providers;
};

// Both sizes have the same height, so a narrow and a wide picture of one screen differ only in
// width.
const QSize kNarrow(640, 820);
const QSize kWide(1280, 820);

// Presses the named controls in order, as a user would.
template <class Screen>
QWidget* afterTaps(Screen* screen, QSize size, std::initializer_list<const char*> names, const QString& name = {}) {
  QWidget* frame = inFrame(screen, size);
  // Shown before any lookup, because isVisible() is false for children of a window that is not
  // shown.
  frame->show();
  for (const char* control : names) {
    QWidget* target = nullptr;
    // Searched afresh for each name, since an earlier press may have changed what is shown. Hidden
    // matches are ignored, and of several visible ones the last is taken.
    for (QWidget* candidate : frame->findChildren<QWidget*>(QString::fromUtf8(control))) {
      if (candidate->isVisible()) target = candidate;
    }
    // A name without a visible match is passed over and the remaining names are still pressed.
    if (target == nullptr) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
      button->click();
    } else {
      // Other widgets get a bare release event at their centre, with no press before it, so they
      // must react to the release alone. The event needs the point in both widget and global
      // coordinates.
      const QPointF centre = QRectF(target->rect()).center();
      QMouseEvent release(QEvent::MouseButtonRelease, centre, target->mapToGlobal(centre), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &release);
    }
    // Lets the screen react before the next name is looked up: "type-Dream" is sought only after
    // "wizard-next" has taken effect.
    QCoreApplication::processEvents();
  }
  // The name is entered after the presses, so the field must be present in the step they lead to;
  // the scenes that use it press nothing.
  if (!name.isEmpty()) {
    if (auto* field = frame->findChild<QLineEdit*>(QStringLiteral("universe-name-field"))) field->setText(name);
  }
  return frame;
}

std::vector<TourScene> previewScenes(PreviewTour& tour) {
  // The local is itself a reference, so the lambda's capture refers to tour.providers and stays
  // valid after this function returns.
  ProviderContainer& providers = tour.providers;
  return {
      {"preview-cinema-narrow", [&providers] { return inFrame(new CinemaWorkspaceScreen(providers), kNarrow); }},
      {"preview-cinematic-production-narrow",
       [] { return inFrame(new CinematicProductionWorkspaceScreen([] {}, [] {}), kNarrow); }},
      {"preview-game-creation-narrow", [] { return inFrame(new GameCreationDashboardScreen, kNarrow); }},
      {"preview-level-editor-narrow", [] { return inFrame(new LevelEditorScreen, kNarrow); }},
      {"preview-world-simulation-narrow", [] { return inFrame(new WorldSimulationWorkspaceScreen, kNarrow); }},
      {"preview-world-health-narrow", [] { return inFrame(new WorldHealthDashboardScreen, kNarrow); }},
      {"preview-multiverse-narrow", [] { return inFrame(new MultiverseWorkspaceScreen, kNarrow); }},
      {"preview-universe-switcher-narrow",
       [] { return afterTaps(new UniverseSwitcherScreen, kNarrow, {"universe-row-What If: Echoes"}); }},
      {"preview-create-universe-name-narrow",
       [] { return afterTaps(new CreateUniverseWizardScreen, kNarrow, {}, QStringLiteral("What If: Echoes")); }},
      {"preview-create-universe-name",
       [] { return afterTaps(new CreateUniverseWizardScreen, kWide, {}, QStringLiteral("What If: Echoes")); }},
      {"preview-create-universe-type",
       [] { return afterTaps(new CreateUniverseWizardScreen, kWide, {"wizard-next", "type-Dream"}); }},
      {"preview-create-universe-confirm",
       [] { return afterTaps(new CreateUniverseWizardScreen, kWide, {"wizard-next", "wizard-next"}); }},
      {"preview-portability-chosen",
       [] {
         // Two assets and then a mode are pressed, so the picture shows several choices at once.
         return afterTaps(new PortabilityWizardScreen, kWide,
                          {"port-asset-Character: Arin Vale", "port-asset-Prop: Aether Blade",
                           "port-mode-Locked Identity"});
       }},
      {"preview-portability-chosen-narrow",
       [] { return afterTaps(new PortabilityWizardScreen, kNarrow, {"port-asset-Timeline: Fall of Embers"}); }},
      {"preview-variant-inspector-narrow", [] { return inFrame(new VariantInspectorScreen, kNarrow); }},
  };
}

// Constructed during static initialization with the tour's name and the function that lists its
// scenes; nothing else here uses previewScenes.
const TourScenes<PreviewTour> kPreviews("previews", previewScenes);

}  // namespace
}  // namespace zelk::testing
