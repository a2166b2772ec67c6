#include "core/platform/preferences.h"
#include "core/theme/theme_accent_controller.h"
#include "core/theme/theme_controller.h"
#include "core/theme/user_preferences_theme_preference_store.h"
#include "support/fake_preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace zelk {
namespace {

using testing::FakePreferences;

const QString kModeKey = QStringLiteral("appearance.theme_mode");
const QString kAccentKey = QStringLiteral("appearance.theme_accent");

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
    FakePreferences preferences;
    if (c.mode) preferences.values.insert(kModeKey, *c.mode);
    if (c.accent) preferences.values.insert(kAccentKey, *c.accent);
    UserPreferencesThemePreferenceStore store(preferences);
    const ThemeController mode(store);
    const ThemeAccentController accent(store);
    const QString label = c.mode.value_or(QStringLiteral("<none>")).toString() + QStringLiteral(" / ") +
                          c.accent.value_or(QStringLiteral("<none>")).toString();
    EXPECT_EQ(mode.value(), c.expectedMode) << label.toStdString();
    EXPECT_EQ(accent.value(), c.expectedAccent) << label.toStdString();
  }
}

TEST(ThemePreferences, ChoicesAreSavedAsTheirNamesBeforeTheyApply) {
  FakePreferences preferences;
  UserPreferencesThemePreferenceStore store(preferences);
  ThemeController mode(store);
  ThemeAccentController accent(store);
  QSignalSpy modeChanged(&mode, &ThemeController::changed);
  QSignalSpy accentChanged(&accent, &ThemeAccentController::changed);

  mode.setMode(AppThemeMode::light);
  accent.setAccent(ZelkThemeAccent::sage);
  EXPECT_EQ(preferences.values.value(kModeKey), QVariant(QStringLiteral("light")));
  EXPECT_EQ(preferences.values.value(kAccentKey), QVariant(QStringLiteral("sage")));
  EXPECT_EQ(mode.value(), AppThemeMode::light);
  EXPECT_EQ(accent.value(), ZelkThemeAccent::sage);
  EXPECT_EQ(modeChanged.count(), 1);
  EXPECT_EQ(accentChanged.count(), 1);

  // Two quick changes both save; the last one wins, now and after a restart.
  mode.setMode(AppThemeMode::dark);
  mode.setMode(AppThemeMode::system);
  EXPECT_EQ(preferences.writeCount, 4);
  EXPECT_EQ(ThemeController(store).value(), AppThemeMode::system);
  EXPECT_EQ(ThemeAccentController(store).value(), ZelkThemeAccent::sage);

  // A failed save reaches the caller and changes nothing.
  preferences.failWrites = true;
  EXPECT_THROW(mode.setMode(AppThemeMode::dark), StateError);
  EXPECT_THROW(accent.setAccent(ZelkThemeAccent::rose), StateError);
  EXPECT_EQ(mode.value(), AppThemeMode::system);
  EXPECT_EQ(accent.value(), ZelkThemeAccent::sage);
  EXPECT_EQ(modeChanged.count(), 3);
  EXPECT_EQ(accentChanged.count(), 1);
}

TEST(ThemePreferences, UnreadableStoreLeavesTheControllersFailedWithDefaults) {
  FakePreferences preferences;
  preferences.values.insert(kModeKey, QStringLiteral("dark"));
  preferences.failReads = true;
  UserPreferencesThemePreferenceStore store(preferences);
  ThemeController mode(store);
  ThemeAccentController accent(store);
  EXPECT_FALSE(mode.value().has_value());
  EXPECT_TRUE(mode.error());
  EXPECT_EQ(mode.modeOrDefault(), AppThemeMode::system);
  EXPECT_FALSE(accent.value().has_value());
  EXPECT_EQ(accent.accentOrDefault(), ZelkThemeAccent::zelkPurple);

  // A later successful choice replaces the failure.
  mode.setMode(AppThemeMode::light);
  EXPECT_EQ(mode.value(), AppThemeMode::light);
  EXPECT_FALSE(mode.error());
}

TEST(ThemePreferences, SettingsFileKeepsTextValuesAcrossInstances) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("config/preferences.ini"));
  {
    QSettingsPreferences preferences(path);
    UserPreferencesThemePreferenceStore store(preferences);
    ThemeController(store).setMode(AppThemeMode::dark);
    ThemeAccentController(store).setAccent(ZelkThemeAccent::ocean);
    preferences.setInt(QStringLiteral("asset_browser.count"), 12);
    preferences.setBool(QStringLiteral("flag"), true);
  }
  QSettingsPreferences reopened(path);
  EXPECT_EQ(reopened.getString(kModeKey), QStringLiteral("dark"));
  EXPECT_EQ(reopened.getString(kAccentKey), QStringLiteral("ocean"));
  EXPECT_EQ(reopened.getInt(QStringLiteral("asset_browser.count")), 12);
  EXPECT_EQ(reopened.getBool(QStringLiteral("flag")), true);
  EXPECT_EQ(reopened.getInt(kModeKey), std::nullopt);
  EXPECT_EQ(reopened.getString(QStringLiteral("missing")), std::nullopt);
  reopened.remove(kModeKey);
  EXPECT_EQ(QSettingsPreferences(path).getString(kModeKey), std::nullopt);
}

TEST(ThemePreferences, SettingsFileThatCannotBeWrittenFailsTheSave) {
  QTemporaryDir dir;
  // The folder the file should go in is a file, so nothing can be written.
  QFile blocker(dir.filePath(QStringLiteral("blocked")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QSettingsPreferences preferences(dir.filePath(QStringLiteral("blocked/preferences.ini")));
  UserPreferencesThemePreferenceStore store(preferences);
  ThemeController mode(store);
  EXPECT_THROW(mode.setMode(AppThemeMode::dark), FileSystemException);
  EXPECT_EQ(mode.value(), AppThemeMode::system);
}

}  // namespace
}  // namespace zelk
