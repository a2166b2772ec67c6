// The scene asset panel with filled and empty groups, wide enough for one
// row of chips and narrow enough to wrap them.
#include "features/scene_assets/presentation/scene_asset_panel.h"
#include "shell/shell_tour_fixture.h"

#include <QVBoxLayout>

namespace zelk::testing {
namespace {

// Two tour scenes show one SceneAssetPanel with the same five groups and differ in frame size
// alone, 720 by 560 against 360 by 640. The list holds builder functions, so a panel is made when
// its builder is called.
struct SceneAssetsTour : TourFixture {};

// The size is captured by value because the returned function outlives this call.
std::function<QWidget*()> scenePanel(QSize size) {
  return [size] {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new SceneAssetPanel(
        {{QStringLiteral("Characters"), {QStringLiteral("Arin Vale"), QStringLiteral("Kael Duskborn")}},
         {QStringLiteral("Creatures"), {}},
         {QStringLiteral("Vehicles"), {}},
         {QStringLiteral("Props"),
          {QStringLiteral("Brass Lantern"), QStringLiteral("Harbour Key"), QStringLiteral("Tide Chart"),
           QStringLiteral("Signal Horn"), QStringLiteral("Sealed Letter")}},
         {QStringLiteral("Environment"), {QStringLiteral("Dermaga Lama")}}},
        [] {}));
    // The stretch takes the spare height below the panel.
    layout->addStretch(1);
    return inFrame(page, size);
  };
}

std::vector<TourScene> sceneAssetScenes(SceneAssetsTour&) {
  return {
      {"asset-panel", scenePanel({720, 560})},
      {"asset-panel-narrow", scenePanel({360, 640})},
  };
}

// Constructing this object during static initialisation hands the scene function over; nothing
// else here uses it.
const TourScenes<SceneAssetsTour> kSceneAssets("production", sceneAssetScenes);

}  // namespace
}  // namespace zelk::testing
