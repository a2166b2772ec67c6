// The cinema, cinematic production, game and world simulation previews:
// their layouts on both sides of each breakpoint, the shared playing flag,
// the controls that change nothing, and every text and icon they show.
#include "core/state/provider_container.h"
#include "features/cinema/application/cinema_controller.h"
#include "features/cinema/presentation/animatic_preview_screen.h"
#include "features/cinema/presentation/branch_preview_screen.h"
#include "features/cinema/presentation/cinema_workspace_screen.h"
#include "features/cinema/presentation/cinematic_continuity_checker_screen.h"
#include "features/cinema/presentation/performance_preview_screen.h"
#include "features/cinema/presentation/preview_modes_screen.h"
#include "features/cinema/presentation/shot_status_dashboard_screen.h"
#include "features/cinematic_production/presentation/cinematic_production_workspace_screen.h"
#include "features/cinematic_production/presentation/production_validation_center_screen.h"
#include "features/game/presentation/game_creation_dashboard_screen.h"
#include "features/game/presentation/hud_designer_screen.h"
#include "features/game/presentation/level_editor_screen.h"
#include "features/world/presentation/event_feed_screen.h"
#include "features/world/presentation/simulation_inspector_screen.h"
#include "features/world/presentation/world_health_dashboard_screen.h"
#include "features/world/presentation/world_simulation_workspace_screen.h"
#include "previews/preview_probe.h"
#include "shared/widgets/preview/preview_switch.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace zelk {
namespace {

using testing::PreviewWindow;
using testing::visibleTexts;

using ScreenFactory = std::function<QWidget*(ProviderContainer&)>;

// Gives each test a container of its own, as gtest builds a new fixture per test, while all
// screens opened within one test share it. Tests reach widgets by object name through a
// PreviewWindow, so renaming an object in a screen breaks them here.
class CinemaWorldPreviews : public testing::PreviewThemeTest {
 protected:
  // A member, so it outlives the windows that the test bodies create and destroy. State such as
  // the playing flag therefore carries over from one screen to the next within a test.
  ProviderContainer providers;
};

// Checks each breakpoint at its exact width and at one pixel less, which pins down that the wide
// layout includes the breakpoint itself.
TEST_F(CinemaWorldPreviews, EachLayoutAppliesFromItsBreakpointOn) {
  struct Case {
    const char* screen;
    // Every factory takes the container, even where the screen has no use for it, so that one
    // table can hold them all.
    ScreenFactory make;
    int width;
    const char* layout;
  };
  const ScreenFactory cinema = [](ProviderContainer& p) { return new CinemaWorkspaceScreen(p); };
  const ScreenFactory game = [](ProviderContainer&) { return new GameCreationDashboardScreen; };
  const ScreenFactory level = [](ProviderContainer&) { return new LevelEditorScreen; };
  const ScreenFactory production = [](ProviderContainer&) {
    // The two callbacks do nothing, as this test looks at the layout and presses no button.
    return new CinematicProductionWorkspaceScreen([] {}, [] {});
  };
  const ScreenFactory world = [](ProviderContainer&) { return new WorldSimulationWorkspaceScreen; };
  const ScreenFactory health = [](ProviderContainer&) { return new WorldHealthDashboardScreen; };
  // Cases come in pairs around one number: 1000 for cinema, game and level, 720 for production,
  // 900 for world and 700 for health. A changed breakpoint needs both rows of its pair changed.
  const Case cases[] = {
      {"cinema", cinema, 1000, "cinema-workspace-wide"},      {"cinema", cinema, 999, "cinema-workspace-narrow"},
      {"game", game, 1000, "game-dashboard-wide"},            {"game", game, 999, "game-dashboard-narrow"},
      {"level", level, 1000, "level-editor-wide"},            {"level", level, 999, "level-editor-narrow"},
      {"production", production, 720, "production-cards-row"},
      {"production", production, 719, "production-cards-stacked"},
      {"world", world, 900, "world-simulation-wide"},         {"world", world, 899, "world-simulation-narrow"},
      {"health", health, 700, "world-health-cards-wide"},     {"health", health, 699, "world-health-cards-narrow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " at " + std::to_string(c.width));
    const QString layout = QString::fromLatin1(c.layout);
    // The side is read from the layout's name, so a new layout name has to end in "-wide" or
    // "-row" to count as wide; any other ending is taken as narrow.
    const bool wide = layout.endsWith(QLatin1String("-wide")) || layout.endsWith(QLatin1String("-row"));
    // From the other side first, so the layout is also rebuilt on crossing.
    PreviewWindow window(c.make(providers), QSize(c.width + (wide ? -300 : 300), 800));
    // Crosses the breakpoint: the cinema case for 1000 opens at 700 and grows, the one for 999
    // opens at 1299 and shrinks.
    window.resizeTo(c.width);
    // Searched for after the resize, since the widget for this layout may not exist before the
    // crossing.
    auto* shown = window.find<QWidget>(layout);
    ASSERT_NE(shown, nullptr);
    if (layout.startsWith(QLatin1String("world-health"))) {
      // The caret keeps out names that merely contain "health-", such as the layout's own
      // "world-health-cards-wide"; what remains are the metric cards.
      for (QWidget* card : shown->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^health-")))) {
        if (wide) {
          // Beside each other the cards have a fixed width of 200; stacked, each takes the full
          // width of the layout.
          EXPECT_EQ(card->width(), 200) << card->objectName().toStdString();
        } else {
          EXPECT_EQ(card->width(), shown->width()) << card->objectName().toStdString();
        }
      }
    }
  }
}

// Follows the flag through both buttons, then through the end of one screen and the start of
// another on the same container.
TEST_F(CinemaWorldPreviews, PlayingFlagFlipsOnEitherButtonAndOutlivesTheScreen) {
  // Held by pointer so that the window can be destroyed in the middle of the test and a second one
  // put in its place.
  auto window = std::make_unique<PreviewWindow>(new CinemaWorkspaceScreen(providers));
  const auto press = [&](const char* name) {
    // The button is looked up for each press rather than kept, because a flip may rebuild the page
    // and leave an old pointer dangling. The window is captured by reference, so the lambda
    // follows whichever one is current.
    QTest::mouseClick(window->find<QPushButton>(QString::fromLatin1(name)), Qt::LeftButton);
    PreviewWindow::settle();
  };
  // All four orders of the two buttons. Each round leaves the flag off, which the next one relies
  // on: its first press must turn the flag on and its second must turn it off again, whichever
  // buttons they are.
  for (const auto& [first, second] : {std::pair{"cinema-preview", "cinema-preview"}, {"cinema-preview", "cinema-render"},
                                      {"cinema-render", "cinema-preview"}, {"cinema-render", "cinema-render"}}) {
    SCOPED_TRACE(std::string(first) + " then " + second);
    press(first);
    EXPECT_TRUE(providers.read(cinemaProvider).isPlaying);
    press(second);
    EXPECT_FALSE(providers.read(cinemaProvider).isPlaying);
  }
  // Leaves the flag on, the opposite of its state after the loop, so a reset by the new screen
  // would show.
  press("cinema-preview");
  // Destroys the first screen before the second is built, so at no time do two of them share the
  // container.
  window.reset();
  PreviewWindow::settle();
  // Leaving and coming back: the flag is the container's, not the screen's.
  window = std::make_unique<PreviewWindow>(new CinemaWorkspaceScreen(providers));
  EXPECT_TRUE(providers.read(cinemaProvider).isPlaying);
  EXPECT_NE(window->find<QPushButton>(QStringLiteral("cinema-preview")), nullptr);
}

// The chosen mode has to survive a rebuild of the page that shows it, so it cannot be kept in the
// page's own widgets.
TEST_F(CinemaWorldPreviews, AFlipRebuildsTheModesPageAndKeepsTheChosenMode) {
  auto* screen = new PreviewModesScreen(providers);
  PreviewWindow window(screen);
  // Finds the box anew at each call; after a flip the earlier box belongs to a page that has been
  // replaced.
  const auto boxText = [&] { return window.find<QFrame>(QStringLiteral("preview-mode-box"))->findChild<QLabel*>()->text(); };
  EXPECT_EQ(boxText(), QStringLiteral("Storyboard view"));
  QTest::mouseClick(window.find<QPushButton>(QStringLiteral("chip-Real-Time")), Qt::LeftButton);
  PreviewWindow::settle();
  EXPECT_EQ(boxText(), QStringLiteral("Real-Time view"));
  // The selected chip tapped again stays selected.
  QTest::mouseClick(window.find<QPushButton>(QStringLiteral("chip-Real-Time")), Qt::LeftButton);
  PreviewWindow::settle();
  EXPECT_EQ(boxText(), QStringLiteral("Real-Time view"));
  // A plain checkable button would come unchecked on a second click, so the chip's state is
  // checked besides the text.
  EXPECT_TRUE(window.find<QPushButton>(QStringLiteral("chip-Real-Time"))->isChecked());

  QWidget* pageBefore = screen->page();
  // Flips the flag through the notifier, as no button on this page is needed for it; the screen
  // hears of it from the container.
  providers.notifier(cinemaProvider)->togglePlayback();
  PreviewWindow::settle();
  // A different page object shows that the flip really rebuilt the page, without which the checks
  // below would say nothing about keeping the mode.
  EXPECT_NE(screen->page(), pageBefore);
  EXPECT_EQ(boxText(), QStringLiteral("Real-Time view"));
  EXPECT_TRUE(window.find<QPushButton>(QStringLiteral("chip-Real-Time"))->isChecked());
  // Modes count from 0: Storyboard, Animatic, Low Quality, then Real-Time as 3.
  EXPECT_EQ(screen->selectedMode(), 3);
}

TEST_F(CinemaWorldPreviews, SwitchesKeepTheirPositionWhateverIsTapped) {
  const struct {
    ScreenFactory make;
    const char* prefix;
    // The number of switches the screen must have, one for each setting it lists: five on the
    // performance screen, eight on the HUD designer.
    int count;
    // The position every switch of the screen must show once the clicks are done.
    bool on;
  } cases[] = {{[](ProviderContainer& p) { return new PerformancePreviewScreen(p); }, "performance-switch-", 5, false},
               {[](ProviderContainer&) { return new HudDesignerScreen; }, "hud-switch-", 8, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    PreviewWindow window(c.make(providers));
    // The caret ties the prefix to the start of the object name; the prefix goes into the pattern
    // unescaped, so it must hold no characters special to a regular expression.
    const QList<PreviewSwitch*> switches =
        window.window.findChildren<PreviewSwitch*>(QRegularExpression(QStringLiteral("^") + c.prefix));
    ASSERT_EQ(switches.size(), c.count);
    for (PreviewSwitch* toggle : switches) {
      // These switches look live: they are enabled, although a tap is not meant to move them.
      EXPECT_TRUE(toggle->isEnabled());
      QTest::mouseClick(toggle, Qt::LeftButton);
      QTest::mouseClick(toggle, Qt::LeftButton);
    }
    for (const PreviewSwitch* toggle : switches) EXPECT_EQ(toggle->isOn(), c.on) << toggle->objectName().toStdString();
  }
}

TEST_F(CinemaWorldPreviews, GameAppBarButtonsAreDisabled) {
  for (const ScreenFactory& make : {ScreenFactory([](ProviderContainer&) { return new GameCreationDashboardScreen; }),
                                    ScreenFactory([](ProviderContainer&) { return new LevelEditorScreen; })}) {
    PreviewWindow window(make(providers));
    const QList<QPushButton*> buttons = window.window.findChildren<QPushButton*>();
    // Without this the loop below would pass on a screen that has no buttons at all.
    ASSERT_FALSE(buttons.isEmpty());
    // Covers every push button in the window, not just those in the app bar, so adding a working
    // one to either screen makes this fail.
    for (const QPushButton* button : buttons) EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
  }
}

// Compares the number and the bar of one metric, Conflict at 37, so that the two cannot drift
// apart.
TEST_F(CinemaWorldPreviews, AMetricShowsItsValueAndABarFilledAsFar) {
  PreviewWindow window(new WorldHealthDashboardScreen);
  QWidget* conflict = window.find<QWidget>(QStringLiteral("health-Conflict"));
  ASSERT_NE(conflict, nullptr);
  EXPECT_TRUE(visibleTexts(conflict).contains(QStringLiteral("37")));
  auto* bar = conflict->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  // Works out the filled share from the bar's own range, so the scale does not matter: 37 on 0 to
  // 100 and 370 on 0 to 1000 both give 0.37. The cast comes before the division, which would
  // otherwise drop the fraction.
  EXPECT_DOUBLE_EQ(double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()), 0.37);
}

TEST_F(CinemaWorldPreviews, ValidationCentreRefreshChangesNothing) {
  // Declared before the window, and so destroyed after it, because the screen's callback refers to
  // it.
  int refreshes = 0;
  PreviewWindow window(new ProductionValidationCenterScreen({}, [&] { ++refreshes; }));
  const QStringList before = visibleTexts(&window.window);
  EXPECT_TRUE(before.contains(QStringLiteral("0 validation issue(s)")));
  EXPECT_TRUE(before.contains(QStringLiteral("No production issues found.")));
  // Asks for an abstract button, so the lookup does not depend on which kind of button the screen
  // uses.
  QTest::mouseClick(window.find<QAbstractButton>(QStringLiteral("production-validation-refresh")), Qt::LeftButton);
  PreviewWindow::settle();
  // The press must reach the callback once; equal texts alone would also result from a click that
  // went nowhere.
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(visibleTexts(&window.window), before);
}

// Holds the full list of texts for each screen, so any wording added, changed or removed there has
// to be changed here too.
TEST_F(CinemaWorldPreviews, EveryScreenShowsItsSampleTextsAndCompiledInIcons) {
  const struct {
    const char* name;
    ScreenFactory make;
    // Repeats are written as often as they appear: the branch screen lists "Timeline Impact"
    // twice, once for each choice.
    QStringList texts;
  } screens[] = {
      {"cinema",
       [](ProviderContainer& p) { return new CinemaWorkspaceScreen(p); },
       {"Cinema", "Preview", "Render", "Project", "Shots", "Sequences", "Timeline", "Viewport", "Shot Details",
        "Selected: Shot 001"}},
      {"animatic",
       [](ProviderContainer& p) { return new AnimaticPreviewScreen(p); },
       {"Animatic Preview", "Pacing", "Balanced", "Shot Duration", "3.2s avg", "Dialogue Timing", "On beat",
        "Camera Rhythm", "Smooth", "Scene Length", "48s"}},
      {"branch",
       [](ProviderContainer& p) { return new BranchPreviewScreen(p); },
       {"Branch Preview", "Choice A", "Timeline Impact", "MEDIUM", "Relationship", "+24", "Canon Risk", "LOW",
        "Choice B", "Timeline Impact", "HIGH", "Relationship", "-31", "Canon Risk", "HIGH"}},
      {"continuity",
       [](ProviderContainer& p) { return new CinematicContinuityCheckerScreen(p); },
       {"Continuity Checker", "Wardrobe", "Hair", "Weapon", "Damage", "Blood/Dirt", "Time of Day", "Weather",
        "Prop Position", "Character Position", "Lighting"}},
      {"performance",
       [](ProviderContainer& p) { return new PerformancePreviewScreen(p); },
       {"Performance Preview", "Disable to boost preview performance:", "High Quality Hair", "Heavy VFX",
        "Ray Tracing", "High Resolution Shadows", "Crowd Detail"}},
      {"modes",
       [](ProviderContainer& p) { return new PreviewModesScreen(p); },
       {"Preview Modes", "Storyboard", "Animatic", "Low Quality", "Real-Time", "Final Preview", "Storyboard view"}},
      {"shots",
       [](ProviderContainer& p) { return new ShotStatusDashboardScreen(p); },
       {"Shot Status", "Total Shots", "214", "Approved", "126", "Review", "31", "In Progress", "42", "Blocked",
        "15"}},
      {"production",
       [](ProviderContainer&) { return new CinematicProductionWorkspaceScreen([] {}, [] {}); },
       {"Cinematic Production", "Cinematic Production Database",
        "Manage VFX and audio as reusable production assets connected to scenes.", "VFX",
        "States, behavior, keyframes", "Audio", "Dialogue, SFX, ambience, music", "Timeline",
        "Clips, automation, intent", "Import Audio", "Validation Center"}},
      {"validation",
       [](ProviderContainer&) { return new ProductionValidationCenterScreen({}, [] {}); },
       {"Production Validation Center", "0 validation issue(s)", "No production issues found."}},
      {"game",
       [](ProviderContainer&) { return new GameCreationDashboardScreen; },
       {"Game", "Play", "Build", "World", "Levels", "Characters", "Quests", "Game World", "Inspector", "Transform",
        "X: 0 Y: 0 Z: 0"}},
      {"level",
       [](ProviderContainer&) { return new LevelEditorScreen; },
       {"Level Editor", "Play", "Assets", "Character", "Weapon", "Props", "Environment", "3D World", "Inspector",
        "Transform", "X: 0 Y: 0 Z: 0", "Gameplay", "Enabled"}},
      {"hud",
       [](ProviderContainer&) { return new HudDesignerScreen; },
       {"HUD Designer", "HUD", "Health", "Energy", "Ability", "Weapon", "Minimap", "Quest", "Interaction",
        "Boss Health"}},
      {"world",
       [](ProviderContainer&) { return new WorldSimulationWorkspaceScreen; },
       {"World Simulation", "Overview", "Population", "Economy", "Factions", "Events", "Day 421", "100x",
        "World Map"}},
      {"health",
       [](ProviderContainer&) { return new WorldHealthDashboardScreen; },
       {"World Health", "Population", "82", "Economy", "74", "Stability", "61", "Environment", "78", "Conflict",
        "37", "Resources", "54"}},
      {"events",
       [](ProviderContainer&) { return new EventFeedScreen; },
       {"World Events", "12:31", "Trade route reopened.", "11:48", "Zelk storm detected.", "10:22",
        "Kokuen patrol entered Region 7.", "09:41", "Food price increased 4.2%."}},
      {"inspector",
       [](ProviderContainer&) { return new SimulationInspectorScreen; },
       {"Simulation Inspector", "Neo Megacity", "Population", "18.2M", "Economy", "Growing", "Stability", "71%",
        "Weather", "Cloudy", "Threat", "Moderate", "Active Events", "7"}},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    // At 1400 the window is wider than the largest breakpoint, 1000, so the lists describe the
    // wide layouts.
    PreviewWindow window(screen.make(providers), QSize(1400, 900));
    // Sorting takes the order of widgets out of the comparison, while a missing, extra or repeated
    // text still makes the lists differ.
    EXPECT_EQ(visibleTexts(&window.window), testing::sorted(screen.texts));
    testing::expectIconsCompiledIn(&window.window);
  }
}

}  // namespace
}  // namespace zelk
