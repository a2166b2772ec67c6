// The theme screen shows what the controllers hold, and a choice restyles the
// app as soon as it is saved.
#include "core/async/completer.h"
#include "core/platform/system_appearance.h"
#include "core/theme/app_theme_applier.h"
#include "core/theme/theme_accent_controller.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_preference_store.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "features/settings/presentation/accent_choice.h"
#include "features/settings/presentation/theme_settings_screen.h"
#include "shell/shell_fixture.h"
#include "ui/theme_test_providers.h"

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::waitUntil;

// Follows a theme choice from the click through the controllers and the store to the palette in
// use and back to the selected row or chip. The first test runs the whole chain with an applier
// attached and compares palettes. The second has no applier and swaps in a store whose reads wait
// for the test, which separates the defaults, the loaded values and the saved ones. The palette
// lives in a shared theme context, so the test that changes it resets it at the end.
class LightDesktop final : public SystemAppearance {
 public:
  bool prefersDark() const override { return false; }
};

// Counts the saves and answers reads only when the test says so.
class CountingStore final : public ThemePreferenceStore {
 public:
  QCoro::Task<std::optional<AppThemeMode>> load() override {
    // A local of the coroutine, so the future stays alive while the load is suspended. The load
    // finishes only when the test completes mode.
    const SharedFuture<std::optional<AppThemeMode>> stored = mode.future();
    co_return co_await stored;
  }
  QCoro::Task<void> save(AppThemeMode value) override {
    // Recorded before the task completes, so once the screen shows a new choice its save is
    // already in the list.
    modes.push_back(value);
    co_return;
  }
  QCoro::Task<std::optional<ZelkThemeAccent>> loadAccent() override {
    const SharedFuture<std::optional<ZelkThemeAccent>> stored = accent.future();
    co_return co_await stored;
  }
  QCoro::Task<void> saveAccent(ZelkThemeAccent value) override {
    accents.push_back(value);
    co_return;
  }

  // The completers hold back the two loads separately, and the lists keep each save in order,
  // repeats included.
  Completer<std::optional<AppThemeMode>> mode;
  Completer<std::optional<ZelkThemeAccent>> accent;
  std::vector<AppThemeMode> modes;
  std::vector<ZelkThemeAccent> accents;
};

// Returns a list and not a single name, so that two checked rows or none would fail the comparison
// too.
QStringList checkedModes(const ThemeSettingsScreen& screen) {
  QStringList checked;
  for (QRadioButton* row : screen.modeRows()) {
    if (row->isChecked()) checked << row->text();
  }
  return checked;
}

QStringList selectedAccents(const ThemeSettingsScreen& screen) {
  QStringList selected;
  for (AccentChoice* chip : screen.accentChips()) {
    if (chip->isSelected()) selected << chip->text();
  }
  return selected;
}

TEST(ThemeSettingsScreen, ChipsAndModesRestyleTheAppOnceSaved) {
  testing::ThemeTestProviders providers;
  LightDesktop desktop;
  // Turns what the controllers hold into the app's palette. It is given the desktop by reference,
  // so the desktop is declared first and outlives it.
  AppThemeApplier applier(providers.container, desktop);
  ThemeSettingsScreen screen(providers.container);
  screen.resize(600, 600);
  screen.show();
  ASSERT_TRUE(waitUntil([&] { return selectedAccents(screen) == QStringList{"Zelk Purple"}; }));

  QStringList labels;
  for (AccentChoice* chip : screen.accentChips()) labels << chip->text();
  // This order gives the chip numbers used below: 2 is Ember, 3 is Sage and 5 is Ocean.
  EXPECT_EQ(labels, QStringList({"Zelk Purple", "Ink", "Ember", "Sage", "Rose", "Ocean"}));

  struct Step {
    const char* name;
    std::function<void()> act;
    const ZelkPalette& expected;
    QStringList mode;
    QStringList accent;
  };
  const auto chip = [&](int index) {
    // The index is captured by value because the returned action runs after this call has ended.
    // The chip itself is looked up only at the click.
    return [&screen, index] { QTest::mouseClick(screen.accentChips()[std::size_t(index)], Qt::LeftButton); };
  };
  const auto mode = [&](int index) {
    return [&screen, index] {
      QRadioButton* row = screen.modeRows()[std::size_t(index)];
      // Aims near the left edge, where the indicator is, as the middle of a wide row may lie
      // outside the part that takes clicks.
      QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, row->height() / 2));
    };
  };
  // The steps build on each other. Ember is chosen while the mode is still System, which on this
  // light desktop gives the light palette; dark mode then keeps Ember. The last step expects the
  // same palette as the one before it, so there the checked row is what shows the change.
  const std::vector<Step> steps = {
      {"ember chip", chip(2), lightPalette(ZelkThemeVariant::ember), {"System"}, {"Ember"}},
      {"dark mode", mode(0), darkPalette(ZelkThemeVariant::ember), {"Dark"}, {"Ember"}},
      {"ocean chip", chip(5), darkPalette(ZelkThemeVariant::ocean), {"Dark"}, {"Ocean"}},
      {"light mode", mode(1), lightPalette(ZelkThemeVariant::ocean), {"Light"}, {"Ocean"}},
      {"system mode on a light desktop", mode(2), lightPalette(ZelkThemeVariant::ocean), {"System"}, {"Ocean"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    ASSERT_TRUE(waitUntil([&] { return ZelkThemeContext::palette() == step.expected; }));
    // Lets the screen catch up as well, since the palette may change before the rows and chips are
    // updated.
    testing::drainEvents();
    EXPECT_EQ(checkedModes(screen), step.mode);
    EXPECT_EQ(selectedAccents(screen), step.accent);
  }
  // The context outlives this test, so without the reset the last palette would carry over into
  // whatever runs next in the process.
  ZelkThemeContext::instance().reset();
}

TEST(ThemeSettingsScreen, SelectionFollowsTheControllersNotTheClick) {
  auto store = std::make_shared<CountingStore>();
  ProviderContainer container({themePreferenceStoreProvider.overrideWithValue(store)});
  ThemeSettingsScreen screen(container);
  screen.show();
  testing::drainEvents();
  // Still loading: the defaults stand in.
  EXPECT_EQ(checkedModes(screen), QStringList{"System"});
  EXPECT_EQ(selectedAccents(screen), QStringList{"Zelk Purple"});

  // Completing the reads replaces the defaults with the stored values. Nothing has been saved up
  // to here.
  store->mode.complete(AppThemeMode::dark);
  store->accent.complete(ZelkThemeAccent::sage);
  ASSERT_TRUE(waitUntil([&] { return checkedModes(screen) == QStringList{"Dark"}; }));
  EXPECT_EQ(selectedAccents(screen), QStringList{"Sage"});

  // On the indicator: without a theme's style sheet only it and the label
  // take clicks.
  QRadioButton* light = screen.modeRows()[1];
  QTest::mouseClick(light, Qt::LeftButton, {}, QPoint(8, light->height() / 2));
  // Not checked by the click itself.
  EXPECT_EQ(checkedModes(screen), QStringList{"Dark"});
  // The row moves only after the choice has gone through the controller, and exactly one save must
  // have been made for it.
  ASSERT_TRUE(waitUntil([&] { return checkedModes(screen) == QStringList{"Light"}; }));
  EXPECT_EQ(store->modes, std::vector<AppThemeMode>{AppThemeMode::light});

  // The chosen accent again is saved again.
  QTest::mouseClick(screen.accentChips()[3], Qt::LeftButton);
  // Sage is already selected, so the selection cannot show that the click arrived. The number of
  // saves does.
  ASSERT_TRUE(waitUntil([&] { return store->accents.size() == 1; }));
  EXPECT_EQ(store->accents, std::vector<ZelkThemeAccent>{ZelkThemeAccent::sage});
  EXPECT_EQ(selectedAccents(screen), QStringList{"Sage"});
}

}  // namespace
}  // namespace zelk
