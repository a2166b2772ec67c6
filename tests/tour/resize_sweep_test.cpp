// Every route of the tour and the dashboard of a first start, resized
// through the desktop and the mobile frames' widths while they build and
// once they have settled. A screen that rebuilds on a resize must not
// delete a widget that is still being shown, laid out or moved: the toolkit
// shows a widget added to a visible layout on a later turn, and laying out
// its parents then resizes the screen again. Such a fault is a crash, so a
// test passes by surviving and by ending each route on its own page.
#include "app/router/app_router.h"
#include "app/zelk_talvenor_app.h"
#include "core/auth/auth_providers.h"
#include "core/platform/system_appearance.h"
#include "core/state/provider_container.h"
#include "core/theme/user_preferences_theme_preference_store.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "support/async/wait_until.h"
#include "support/fake_preferences.h"
#include "support/tour/tour_scenes.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>
#include <vector>

namespace zelk::testing {
namespace {

// Heights the sizes step through with the widths, so that the layouts'
// height thresholds are crossed too (the dashboard's plan reads both).
constexpr int kSweepHeights[] = {720, 735, 700, 900, 560, 1080};

// Widths from 400 to 2,000 and back by `step`, each with the next height.
std::vector<QSize> sweepSizes(int step) {
  std::vector<QSize> sizes;
  std::size_t turn = 0;
  const auto add = [&](int width) { sizes.emplace_back(width, kSweepHeights[turn++ % std::size(kSweepHeights)]); };
  for (int width = 400; width < 2000; width += step) add(width);
  for (int width = 2000; width >= 400; width -= step) add(width);
  return sizes;
}

// One turn of the event loop per size: what the previous size queued runs
// before the next arrives, as when a user drags the window's edge.
void resizeThrough(QWidget& window, const std::vector<QSize>& sizes) {
  for (const QSize& size : sizes) {
    window.resize(size);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

const TourSceneSet* sceneSet(const QString& name) {
  for (const TourSceneSet& set : tourSceneSets()) {
    if (set.name == name) return &set;
  }
  return nullptr;
}

TEST(ResizeSweep, EveryRouteSurvivesResizesWhileItBuildsAndOnceSettled) {
  const TourSceneSet* routes = sceneSet(QStringLiteral("routes"));
  ASSERT_NE(routes, nullptr);
  ZelkThemeContext::instance().apply(lightTheme(ZelkThemeVariant::zelkPurple));
  {
    std::unique_ptr<TourFixture> fixture = routes->fixture();
    for (const TourScene& scene : routes->scenes(*fixture)) {
      SCOPED_TRACE(scene.name.toStdString());
      std::unique_ptr<QWidget> window(scene.make());
      window->resize(1280, 720);
      window->show();
      // Coarse steps keep every route of the table within CI's time; odd
      // ones land on other widths on the way back.
      resizeThrough(*window, sweepSizes(199));
      EXPECT_TRUE(waitUntil([&] { return scene.ready(window.get()); })) << "the route did not get ready";
      resizeThrough(*window, sweepSizes(331));
      scene.after();
      window.reset();
      drainEvents();
    }
  }
  ZelkThemeContext::instance().reset();
}

class SweepDesktop final : public SystemAppearance {
 public:
  bool prefersDark() const override { return false; }
};

// The program's root view over an empty home, as a first start shows it.
class FirstStart {
 public:
  FirstStart()
      : m_providers({initialAuthSessionProvider.overrideWithValue(std::optional<AuthSession>()),
                     themePreferenceStoreProvider.overrideWithValue(
                         std::make_shared<UserPreferencesThemePreferenceStore>(std::make_shared<FakePreferences>()))}),
        m_app(std::make_unique<ZelkTalvenorApp>(m_providers, m_desktop)) {
    m_app->resize(1280, 720);
    m_app->show();
  }
  ~FirstStart() {
    m_app.reset();
    drainEvents();
    ZelkThemeContext::instance().reset();
  }
  ZelkTalvenorApp& app() { return *m_app; }
  bool onDashboard() const { return m_app->router().currentLocation() == QStringLiteral("/dashboard"); }

 private:
  SweepDesktop m_desktop;
  ProviderContainer m_providers;
  std::unique_ptr<ZelkTalvenorApp> m_app;
};

TEST(ResizeSweep, TheFirstStartDashboardSurvivesOneResizeFromItsDefaultSize) {
  // Sizes a first start crashed at, each from the settled default size.
  const QSize sizes[] = {{1290, 735}, {1290, 720}, {1200, 735}, {1150, 735}, {1100, 700}};
  FirstStart start;
  ASSERT_TRUE(waitUntil([&] { return start.onDashboard(); }));
  for (const QSize& size : sizes) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    start.app().resize(1280, 720);
    drainEvents();
    start.app().resize(size);
    drainEvents();
    EXPECT_TRUE(start.onDashboard());
  }
}

TEST(ResizeSweep, TheFirstStartDashboardSurvivesResizesWhileItBuilds) {
  FirstStart start;
  // From the turn the dashboard is routed to, before its cards are built.
  ASSERT_TRUE(waitUntil([&] { return start.onDashboard(); }));
  resizeThrough(start.app(), sweepSizes(17));
  drainEvents();
  resizeThrough(start.app(), sweepSizes(53));
  EXPECT_TRUE(start.onDashboard());
}

}  // namespace
}  // namespace zelk::testing
