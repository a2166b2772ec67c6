/*
 * Checks that a stored mode name and accent name turn into the controllers' values, and that new
 * choices go back to the store. Both directions run through a provider container whose preference
 * store sits on a fake with switchable failures, or on a real settings file in a temporary folder.
 * A test that needs stored values puts them in before it first asks a controller for its state,
 * since that is when they are loaded. Reading after a failure goes through modeOrDefault and
 * accentOrDefault, which must yield the defaults.
 */
#include "core/platform/preferences.h"
#include "core/theme/theme_accent_controller.h"
#include "core/theme/theme_controller.h"
#include "core/theme/user_preferences_theme_preference_store.h"
#include "support/async/blocking_wait.h"
#include "support/fake_preferences.h"
#include "theme_test_providers.h"

#include <QTemporaryDir>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::FakePreferences;
using testing::ThemeTestProviders;

// The keys are spelled out here instead of being taken from the store, so renaming a stored key
// fails these tests. Such a rename would also lose the choices users have already saved.
const QString kModeKey = QStringLiteral("appearance.theme_mode");
const QString kAccentKey = QStringLiteral("appearance.theme_accent");

// Puts the real store class over the given preferences. The pointer is shared, so two containers
// can be built over the same preferences, which is how a restart is imitated below.
ProviderOverride storeOver(std::shared_ptr<Preferences> preferences) {
  return themePreferenceStoreProvider.overrideWithValue(
      std::make_shared<UserPreferencesThemePreferenceStore>(std::move(preferences)));
}

TEST(ThemePreferences, StoredTextFallsBackToTheDefaults) {
  struct Case {
    std::optional<QVariant> mode;    // none: nothing stored
    std::optional<QVariant> accent;  // none: nothing stored
    AppThemeMode expectedMode;
    ZelkThemeAccent expectedAccent;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, AppThemeMode::system, ZelkThemeAccent::zelkPurple},
      {QStringLiteral("dark"), QStringLiteral("ocean"), AppThemeMode::dark, ZelkThemeAccent::ocean},
      {QStringLiteral("light"), QStringLiteral("ink"), AppThemeMode::light, ZelkThemeAccent::ink},
      {QStringLiteral("system"), QStringLiteral("zelkPurple"), AppThemeMode::system, ZelkThemeAccent::zelkPurple},
      // Names are compared exactly: another spelling is no choice at all.
      {QStringLiteral("Dark"), QStringLiteral("Ocean"), AppThemeMode::system, ZelkThemeAccent::zelkPurple},
      {QStringLiteral(" dark"), QStringLiteral("zelkpurple"), AppThemeMode::system, ZelkThemeAccent::zelkPurple},
      {QStringLiteral("AppThemeMode.dark"), QStringLiteral("ZelkThemeAccent.rose"), AppThemeMode::system,
       ZelkThemeAccent::zelkPurple},
      {QString(), QString(), AppThemeMode::system, ZelkThemeAccent::zelkPurple},
      // A value of another type than text counts as absent.
      {QVariant(2), QVariant(true), AppThemeMode::system, ZelkThemeAccent::zelkPurple},
  };
  for (const Case& c : cases) {
    // Each row gets its own container and preferences, so neither a loaded controller nor a stored
    // value carries over into the next row.
    ThemeTestProviders providers;
    // A row without a value leaves the key out altogether, which is a different case from a key
    // that holds unusable text.
    if (c.mode) providers.preferences->values.insert(kModeKey, *c.mode);
    if (c.accent) providers.preferences->values.insert(kAccentKey, *c.accent);
    const QString label = c.mode.value_or(QStringLiteral("<none>")).toString() + QStringLiteral(" / ") +
                          c.accent.value_or(QStringLiteral("<none>")).toString();
    EXPECT_EQ(blockingWait(providers.container.future(themeControllerProvider)), c.expectedMode)
        << label.toStdString();
    EXPECT_EQ(blockingWait(providers.container.future(themeAccentControllerProvider)), c.expectedAccent)
        << label.toStdString();
  }
}

TEST(ThemePreferences, ChoicesAreSavedAsTheirNamesBeforeTheyApply) {
  ThemeTestProviders providers;
  // A reference to the same object the container's store writes to, so the test can inspect the
  // writes and turn on failures midway.
  FakePreferences& preferences = *providers.preferences;
  ProviderContainer& container = providers.container;
  QList<AppThemeMode> modes;
  QList<ZelkThemeAccent> accents;
  // States without a value, such as loading, are skipped, so the list holds just the modes that
  // listeners were given, in order.
  auto modeSubscription = container.listen(themeControllerProvider, [&](const AsyncValue<AppThemeMode>& state) {
    if (state.hasValue()) modes << *state.valueOrNull();
  });
  auto accentSubscription =
      container.listen(themeAccentControllerProvider, [&](const AsyncValue<ZelkThemeAccent>& state) {
        if (state.hasValue()) accents << *state.valueOrNull();
      });
  const auto mode = container.notifier(themeControllerProvider);
  const auto accent = container.notifier(themeAccentControllerProvider);
  // Reads the container anew at each call, so the checks see the state of that moment and not a
  // copy from before a change.
  const auto currentMode = [&] { return modeOrDefault(container.read(themeControllerProvider)); };
  const auto currentAccent = [&] { return accentOrDefault(container.read(themeAccentControllerProvider)); };

  blockingWait(mode->setMode(AppThemeMode::light));
  blockingWait(accent->setAccent(ZelkThemeAccent::sage));
  // Comparing with a QVariant pins the stored form as the plain name, the same text the first test
  // loads.
  EXPECT_EQ(preferences.values.value(kModeKey), QVariant(QStringLiteral("light")));
  EXPECT_EQ(preferences.values.value(kAccentKey), QVariant(QStringLiteral("sage")));
  EXPECT_EQ(currentMode(), AppThemeMode::light);
  EXPECT_EQ(currentAccent(), ZelkThemeAccent::sage);

  // Two quick changes both save; the last one wins, now and after a restart.
  QCoro::Task<void> first = mode->setMode(AppThemeMode::dark);
  // Started before the first change has been waited for, so the two saves may overlap.
  QCoro::Task<void> second = mode->setMode(AppThemeMode::system);
  blockingWait(std::move(first));
  blockingWait(std::move(second));
  // Light, sage, dark and system make four writes: neither of the two quick changes may be dropped
  // or merged.
  EXPECT_EQ(preferences.writeCount, 4);
  EXPECT_EQ(currentMode(), AppThemeMode::system);
  // The new container has no controller state of its own, so what it reports can come only from
  // the preferences.
  ProviderContainer restarted({storeOver(providers.preferences)});
  EXPECT_EQ(blockingWait(restarted.future(themeControllerProvider)), AppThemeMode::system);
  EXPECT_EQ(blockingWait(restarted.future(themeAccentControllerProvider)), ZelkThemeAccent::sage);

  // A failed save reaches the caller and changes nothing.
  preferences.failWrites = true;
  // Dark differs from the current system mode, so a choice applied before its save had succeeded
  // would show in the checks below.
  EXPECT_THROW(blockingWait(mode->setMode(AppThemeMode::dark)), StateError);
  EXPECT_THROW(blockingWait(accent->setAccent(ZelkThemeAccent::rose)), StateError);
  EXPECT_EQ(currentMode(), AppThemeMode::system);
  EXPECT_EQ(currentAccent(), ZelkThemeAccent::sage);
  // The list starts with light, so the default must not be reported ahead of the first choice.
  // Dark appears once, from the quick change; the failed attempt adds no second one.
  EXPECT_EQ(modes, (QList<AppThemeMode>{AppThemeMode::light, AppThemeMode::dark, AppThemeMode::system}));
  EXPECT_EQ(accents, (QList<ZelkThemeAccent>{ZelkThemeAccent::sage}));
}

TEST(ThemePreferences, UnreadableStoreFailsTheBuildAndReadersUseTheDefaults) {
  ThemeTestProviders providers;
  // Valid choices other than the defaults are stored, so a read that got through would give dark
  // and ocean and fail the checks for system and zelkPurple.
  providers.preferences->values.insert(kModeKey, QStringLiteral("dark"));
  providers.preferences->values.insert(kAccentKey, QStringLiteral("ocean"));
  providers.preferences->failReads = true;
  ProviderContainer& container = providers.container;
  EXPECT_THROW(blockingWait(container.future(themeControllerProvider)), StateError);
  EXPECT_THROW(blockingWait(container.future(themeAccentControllerProvider)), StateError);
  EXPECT_TRUE(container.read(themeControllerProvider).isError());
  EXPECT_EQ(modeOrDefault(container.read(themeControllerProvider)), AppThemeMode::system);
  EXPECT_EQ(accentOrDefault(container.read(themeAccentControllerProvider)), ZelkThemeAccent::zelkPurple);

  // A later successful choice replaces the failure.
  blockingWait(container.notifier(themeControllerProvider)->setMode(AppThemeMode::light));
  // Reads are still failing here, so saving a choice and leaving the error state must not depend
  // on loading again.
  EXPECT_TRUE(container.read(themeControllerProvider).isData());
  EXPECT_EQ(modeOrDefault(container.read(themeControllerProvider)), AppThemeMode::light);
}

TEST(ThemePreferences, SettingsFileKeepsTextValuesAcrossInstances) {
  QTemporaryDir dir;
  // The config folder does not exist yet, so the first save has to create it.
  const QString path = dir.filePath(QStringLiteral("config/preferences.ini"));
  {
    // The inner scope destroys this instance and its container before the file is opened again.
    auto preferences = std::make_shared<QSettingsPreferences>(path);
    ProviderContainer container({storeOver(preferences)});
    blockingWait(container.notifier(themeControllerProvider)->setMode(AppThemeMode::dark));
    blockingWait(container.notifier(themeAccentControllerProvider)->setAccent(ZelkThemeAccent::ocean));
    // Written straight to the preferences, beside the controllers' text values, to show that
    // numbers and flags share the file without disturbing them.
    preferences->setInt(QStringLiteral("asset_browser.count"), 12);
    preferences->setBool(QStringLiteral("flag"), true);
  }
  QSettingsPreferences reopened(path);
  EXPECT_EQ(reopened.getString(kModeKey), QStringLiteral("dark"));
  EXPECT_EQ(reopened.getString(kAccentKey), QStringLiteral("ocean"));
  EXPECT_EQ(reopened.getInt(QStringLiteral("asset_browser.count")), 12);
  EXPECT_EQ(reopened.getBool(QStringLiteral("flag")), true);
  // The text "dark" is not a number, so the result is none and not 0, which a caller could take
  // for a stored value.
  EXPECT_EQ(reopened.getInt(kModeKey), std::nullopt);
  EXPECT_EQ(reopened.getString(QStringLiteral("missing")), std::nullopt);
  reopened.remove(kModeKey);
  // A further instance looks while the first is still open, so the removal must be visible without
  // waiting for that one to be destroyed.
  EXPECT_EQ(QSettingsPreferences(path).getString(kModeKey), std::nullopt);
}

TEST(ThemePreferences, SettingsFileThatCannotBeWrittenFailsTheSave) {
  QTemporaryDir dir;
  // The folder the file should go in is a file, so nothing can be written.
  QFile blocker(dir.filePath(QStringLiteral("blocked")));
  // Stops the test if the blocking file cannot be made, because the save could then succeed and
  // the checks below would mean nothing.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ProviderContainer container(
      {storeOver(std::make_shared<QSettingsPreferences>(dir.filePath(QStringLiteral("blocked/preferences.ini"))))});
  // The file error has to pass from the preferences through the store and the controller to
  // whoever awaits the change.
  EXPECT_THROW(blockingWait(container.notifier(themeControllerProvider)->setMode(AppThemeMode::dark)),
               FileSystemException);
  EXPECT_EQ(modeOrDefault(container.read(themeControllerProvider)), AppThemeMode::system);
}

}  // namespace
}  // namespace zelk
