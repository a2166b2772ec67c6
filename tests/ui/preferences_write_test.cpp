// The preference file on a slow or failing disk: a choice reads back at
// once, its flush waits on a worker, a failure still reaches the caller and
// nothing chosen is lost when the preferences go.
#include "core/errors.h"
#include "core/platform/preferences.h"
#include "support/async/blocking_wait.h"
#include "support/sync_probe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::blockingWait;
using testing::SyncProbe;

// What the file itself holds, read past every instance of the app's.
std::optional<QString> storedIn(const QString& file, const QString& key) {
  const QSettings settings(file, QSettings::IniFormat);
  const QVariant value = settings.value(key);
  return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

TEST(QSettingsPreferencesWrites, ChoicesReadBackAtOnceAndAreFlushedOffTheCallersThread) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("config/preferences.ini"));
  {
    QSettingsPreferences preferences(path);
    SyncProbe::SlowDisk slowDisk(400ms);
    QElapsedTimer clock;
    clock.start();
    preferences.setString(QStringLiteral("appearance.theme_mode"), QStringLiteral("dark"));
    preferences.setString(QStringLiteral("appearance.theme_mode"), QStringLiteral("light"));
    preferences.setInt(QStringLiteral("asset_browser.count"), 12);
    preferences.remove(QStringLiteral("asset_browser.count"));
    preferences.setBool(QStringLiteral("flag"), true);
    // Written through, these would take ten flushes: four seconds.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(preferences.getString(QStringLiteral("appearance.theme_mode")), QStringLiteral("light"));
    EXPECT_EQ(preferences.getInt(QStringLiteral("asset_browser.count")), std::nullopt);
    EXPECT_EQ(preferences.getBool(QStringLiteral("flag")), true);
    blockingWait(preferences.written());
    EXPECT_EQ(storedIn(path, QStringLiteral("appearance.theme_mode")), QStringLiteral("light"));
    EXPECT_EQ(storedIn(path, QStringLiteral("flag")), QStringLiteral("true"));
    EXPECT_EQ(storedIn(path, QStringLiteral("asset_browser.count")), std::nullopt);
    EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());

    // Written while an earlier write is on its way, and the preferences go
    // before the event loop turns again, as at the app's exit.
    preferences.setString(QStringLiteral("appearance.theme_accent"), QStringLiteral("ocean"));
    preferences.setString(QStringLiteral("appearance.theme_mode"), QStringLiteral("dark"));
    preferences.setString(QStringLiteral("appearance.theme_accent"), QStringLiteral("forest"));
  }
  EXPECT_EQ(storedIn(path, QStringLiteral("appearance.theme_mode")), QStringLiteral("dark"));
  EXPECT_EQ(storedIn(path, QStringLiteral("appearance.theme_accent")), QStringLiteral("forest"));
  EXPECT_EQ(QSettingsPreferences(path).getString(QStringLiteral("appearance.theme_accent")), QStringLiteral("forest"));
}

TEST(QSettingsPreferencesWrites, AWriteThatCannotBeStoredFailsItsWaitAndReadsAnswerWhatIsStored) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("config"));
  const QString path = folder + QStringLiteral("/preferences.ini");
  QSettingsPreferences preferences(path);
  preferences.setString(QStringLiteral("appearance.theme_mode"), QStringLiteral("light"));
  blockingWait(preferences.written());
  // The folder gives way to a file: no write of the preferences can land.
  ASSERT_TRUE(QDir().rename(folder, dir.filePath(QStringLiteral("moved"))));
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  preferences.setString(QStringLiteral("appearance.theme_mode"), QStringLiteral("dark"));
  preferences.setString(QStringLiteral("ai.model"), QStringLiteral("m1"));
  // Until the write is known to have failed the read answers what was set;
  // a worker that already failed it makes it answer what is stored.
  const std::optional<QString> meanwhile = preferences.getString(QStringLiteral("appearance.theme_mode"));
  EXPECT_TRUE(meanwhile == QStringLiteral("dark") || meanwhile == QStringLiteral("light"));
  EXPECT_THROW(blockingWait(preferences.written()), FileSystemException);
  EXPECT_EQ(preferences.getString(QStringLiteral("appearance.theme_mode")), QStringLiteral("light"));
  EXPECT_EQ(preferences.getString(QStringLiteral("ai.model")), std::nullopt);
  // Nothing is waiting any more: a later wait does not report the old failure.
  blockingWait(preferences.written());
}

}  // namespace
}  // namespace zelk
