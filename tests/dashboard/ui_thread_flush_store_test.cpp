// The project store's own writes on a slow disk: every flush waits, as on a
// USB stick or a network home. Moving a project to another folder (on one
// volume or across volumes), and probing, setting and relinking a storage
// location, make no flush on the window's thread, and each ends where it
// would have on a fast disk.
#include "core/state/provider_container.h"
#include "features/settings/presentation/storage_locations_screen.h"
#include "move/move_fixture.h"
#include "project_store/persistence/custom_storage_location_store.h"
#include "project_store/persistence/project_store_providers.h"
#include "support/sync_probe.h"
#include "support/ui_hold_meter.h"
#include "support/async/wait_until.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zelk::testing {
namespace {

// Adds nothing to MoveTest; it only gives the move checks a suite name of their own, and the
// helpers called below come from that fixture.
class MoveFlushThreadTest : public MoveTest {};

TEST_F(MoveFlushThreadTest, AMoveOnASlowDiskMakesNoFlushOnTheWindowsThread) {
  struct Case {
    const char* name;
    bool crossDevice;
  };
  for (const Case& c : {Case{"one volume", false}, Case{"across volumes", true}}) {
    SCOPED_TRACE(c.name);
    // Both cases run in one fixture, so each moves a project of its own and the second cannot meet
    // what the first left behind.
    const QString id = QString::fromLatin1(c.crossDevice ? "p2" : "p1");
    addRegistered(id);
    m_operations.crossDevice = c.crossDevice;
    // Declared outside the block so that the list outlives the slow disk. The checks below then
    // run with the delay gone.
    QStringList flushed;
    {
      // Begins after addRegistered, so the flushes that set the project up are neither delayed nor
      // counted.
      SyncProbe::SlowDisk slowDisk(kSlowFlushDelay);
      EXPECT_EQ(relocate(m_relocation, id), target(id));
      flushed = slowDisk.flushedByItsThread();
    }
    EXPECT_EQ(flushed, QStringList());
    // A run without flushes proves little if the move did not finish, so the package, the emptied
    // source, the marker, the records, the write probe and the registered path are checked too.
    expectWholePackageAt(target(id));
    EXPECT_FALSE(QFile::exists(source(id)));
    EXPECT_FALSE(QFile::exists(markerIn(target(id))));
    EXPECT_EQ(records(), QStringList());
    EXPECT_FALSE(QFile::exists(elsewhere() + "/.zt_move_write_probe"));
    EXPECT_EQ(pathOf(id), target(id));
  }
}

// The pointer comes by value, so the coroutine's frame owns a share of the store. If the
// overriding lambda were itself the coroutine, its capture would live in the closure and not in
// the frame.
QCoro::Task<std::shared_ptr<CustomStorageLocationStore>> handOut(std::shared_ptr<CustomStorageLocationStore> store) {
  co_return store;
}

TEST(StorageFlushThreadTest, ProbingSettingAndRelinkingOnASlowDiskMakeNoFlushOnTheWindowsThread) {
  QTemporaryDir folder;
  // 5 * 1024^3 bytes, which the screen must print as "5.0 GB". It is declared before the window,
  // so it is destroyed after the screen that was given its address.
  FakeDriveSpaceReader space{5LL * 1024 * 1024 * 1024};
  const QString location = folder.path() + QStringLiteral("/studio");
  const QString moved = folder.path() + QStringLiteral("/studio-moved");
  QDir().mkpath(location);
  QDir().mkpath(moved);
  auto store =
      std::make_shared<CustomStorageLocationStore>(folder.path() + QStringLiteral("/storage_locations.json"), space);
  ProviderContainer providers(std::vector<ProviderOverride>{
      customStorageStoreProvider.overrideWith([store](Ref) { return handOut(store); })});
  QWidget window;
  window.resize(900, 800);
  auto* screen = new StorageLocationsScreen(providers, &space, &window);
  screen->resize(window.size());
  window.show();

  SyncProbe::SlowDisk slowDisk(kSlowFlushDelay);
  window.findChild<QLineEdit*>(QStringLiteral("storage-probe-field"))->setText(location);
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("storage-probe-run")), Qt::LeftButton);
  // Reads the label anew on each poll, since the probe's answer arrives while waitUntil runs.
  const auto result = [&] { return window.findChild<QLabel*>(QStringLiteral("storage-probe-result"))->text(); };
  EXPECT_TRUE(waitUntil([&] { return result() == QStringLiteral("writable: true · gratis: 5.0 GB · ok"); }, 30000))
      << result().toStdString();
  // The text may appear before the screen has finished, so the store is used directly only once
  // the screen is idle.
  EXPECT_TRUE(waitUntil([&] { return !screen->isBusy(); }, 30000));

  blockingWait(store->setActiveLocation(location));
  blockingWait(store->relinkLocation(moved));
  // Relinking takes the active location along: it was set to "studio" and must now read
  // "studio-moved".
  EXPECT_EQ(blockingWait(store->load()).activeLocation.value_or(QString()), moved);
  for (const QString& place : {location, moved}) {
    EXPECT_FALSE(QFile::exists(place + QStringLiteral("/.zt_write_probe")));
  }
  // The filter keeps the paths that contain the probe file's name, so this line speaks for the
  // probe's flushes alone.
  EXPECT_EQ(slowDisk.flushedByItsThread().filter(QStringLiteral(".zt_write_probe")), QStringList());
}

}  // namespace
}  // namespace zelk::testing
