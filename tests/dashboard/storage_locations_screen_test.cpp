// The storage screen over real folders: what the probe reports for each kind
// of folder, one action at a time, and the results of set and relink as the
// store leaves them.
#include "core/async/completer.h"
#include "core/state/provider_container.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "features/settings/presentation/storage_locations_screen.h"
#include "project_store/persistence/custom_storage_location_store.h"
#include "project_store/persistence/project_store_providers.h"
#include "shell/shell_fixture.h"
#include "support/fake_drive_space_reader.h"
#include "support/temp_folders.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::waitUntil;

// Runs the storage screen against real temporary folders and a real location store, with only the
// free space faked. The fixture opens the screen inside a window that also holds the notice host,
// types a path, clicks a button and reads the labels and the notice back. Actions finish
// asynchronously, so a test waits for the expected text or for isBusy to turn false before it
// checks the rest. Holding the store back keeps an action running for as long as a test needs to
// look at the busy state.
QCoro::Task<std::shared_ptr<CustomStorageLocationStore>> awaitStore(
    SharedFuture<std::shared_ptr<CustomStorageLocationStore>> store) {
  co_return co_await store;
}

// Shared set-up for the screen tests. A test calls open first, since the constructor prepares only
// the window and the helpers look up widgets that the screen creates.
class StorageScreenTest : public ::testing::Test {
 protected:
  StorageScreenTest() {
    window.resize(900, 800);
    // The window owns the host as its child, and notice finds it again through that window.
    new NoticeHost(&window);
  }

  // A screen over a store that is handed out once the test says so.
  StorageLocationsScreen* open(bool storeReady = true) {
    store = std::make_shared<CustomStorageLocationStore>(folder.path() + QStringLiteral("/storage_locations.json"),
                                                         space);
    // The provider waits on pending, so everything that needs the store stays unfinished until
    // pending is completed, either here or later by the test.
    providers = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        customStorageStoreProvider.overrideWith([this](Ref) { return awaitStore(pending.future()); })});
    if (storeReady) pending.complete(store);
    // Owned by the window through its parent argument, so the returned pointer is valid until the
    // fixture goes.
    auto* screen = new StorageLocationsScreen(*providers, &space, &window);
    screen->resize(window.size());
    window.show();
    return screen;
  }

  // Looks a child up by type and object name. A miss records a failure but still returns null, so
  // callers that dereference the result rely on the name being right.
  template <typename T>
  T* find(const char* name) {
    T* widget = window.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Types a path and clicks the button, without waiting for the action to finish. On a disabled
  // button the click does nothing, though the field's text is still set.
  void run(const char* field, const char* button, const QString& path) {
    find<QLineEdit>(field)->setText(path);
    QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
  }

  // Text of the notice now on display, or an empty string when there is none, so a test can
  // compare without checking for null.
  QString notice() {
    NoticeHost* host = NoticeHost::of(&window);
    if (host == nullptr || host->current() == nullptr) return {};
    return host->current()->findChild<QLabel*>()->text();
  }

  // A hidden label counts as empty, whatever text it still holds. Visibility is judged relative to
  // the window, so it does not depend on the window itself being on screen.
  QString text(const char* name) {
    auto* label = find<QLabel>(name);
    return label != nullptr && label->isVisibleTo(&window) ? label->text() : QString();
  }

  // Members are destroyed from the bottom up: the window goes first and takes the screen with it,
  // then the container and the store it used, and the folder on disk last.
  QTemporaryDir folder;
  testing::FakeDriveSpaceReader space{5LL * 1024 * 1024 * 1024};
  std::shared_ptr<CustomStorageLocationStore> store;
  Completer<std::shared_ptr<CustomStorageLocationStore>> pending;
  std::unique_ptr<ProviderContainer> providers;
  QWidget window;
};

TEST_F(StorageScreenTest, ProbeReportsEachKindOfFolder) {
  const QString writable = folder.path() + QStringLiteral("/writable");
  const QString readOnly = folder.path() + QStringLiteral("/read-only");
  const QString file = folder.path() + QStringLiteral("/plain-file");
  QDir().mkpath(writable);
  QDir().mkpath(readOnly);
  // Root ignores folder modes, so the probe's own file name is taken by a
  // folder as well: nothing can be written there either way.
  QDir().mkpath(readOnly + QStringLiteral("/.zt_write_probe"));
  // Read and enter, but no write: the probe can see the folder yet not create a file in it.
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  testing::writeTextFile(file, "x");
  StorageLocationsScreen* screen = open();

  struct Case {
    const char* name;
    QString path;
    // Handed to the fake reader before each probe. The rows that cannot be written show 0 B all
    // the same, as with the missing folder, where 1024 is set.
    std::int64_t freeBytes;
    QString shown;
  };
  // Neighbouring rows expect different texts, so the wait below cannot be satisfied by the result
  // of the row before. The second row shows that writable and ok are separate answers: 1023 bytes
  // free is still writable: true, but ends in notEnoughSpace.
  const std::vector<Case> cases = {
      {"writable", writable, 5LL * 1024 * 1024 * 1024, "writable: true · gratis: 5.0 GB · ok"},
      {"writable but nearly full", writable, 1023, "writable: true · gratis: 1023 B · notEnoughSpace"},
      {"read-only", readOnly, 5LL * 1024 * 1024 * 1024, "writable: false · gratis: 0 B · permissionDenied"},
      {"missing", folder.path() + QStringLiteral("/gone/deeper"), 1024, "writable: false · gratis: 0 B · driveMissing"},
      {"a file", file, 1024, "writable: false · gratis: 0 B · notADirectory"},
      // Blanks around the path are not part of it.
      {"padded", QStringLiteral("  ") + writable + QStringLiteral("\t"), 1536, "writable: true · gratis: 1.5 KB · "
                                                                             "notEnoughSpace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    space.set(c.freeBytes);
    run("storage-probe-field", "storage-probe-run", c.path);
    EXPECT_TRUE(waitUntil([&] { return text("storage-probe-result") == c.shown && !screen->isBusy(); }))
        << text("storage-probe-result").toStdString();
    // The path stays for another try, and nothing is left behind.
    EXPECT_EQ(find<QLineEdit>("storage-probe-field")->text(), c.path);
    // The probe writes a file of this name to test the folder and has to remove it again.
    EXPECT_FALSE(QFile::exists(writable + QStringLiteral("/.zt_write_probe")));
    EXPECT_FALSE(screen->isBusy());
  }
  // Gives the write permission back so that the temporary folder can delete what is inside when
  // the fixture is destroyed.
  QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(StorageScreenTest, BlankProbePathAsksForOneAndProbesNothing) {
  open();
  run("storage-probe-field", "storage-probe-run", QStringLiteral("   "));
  EXPECT_EQ(notice(), QStringLiteral("Isi lokasi yang ingin diuji."));
  EXPECT_EQ(text("storage-probe-result"), QString());
  // The fake reader remembers the last path it was asked about. Empty means the probe stopped
  // before asking for free space.
  EXPECT_TRUE(space.lastPath().isEmpty());
}

TEST_F(StorageScreenTest, FormatsBytesAtTheUnitBoundaries) {
  // The unit is chosen before rounding. 1048575 is one byte short of a megabyte, so it stays in
  // KB, where 1023.999 rounds to 1024.0; 1048576 is the first value shown in MB. Plain bytes carry
  // no decimal.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0 B"},           {1023, "1023 B"},          {1024, "1.0 KB"},        {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"}, {1073741823, "1024.0 MB"}, {1073741824, "1.0 GB"}, {5368709120, "5.0 GB"},
  };
  for (const auto& [bytes, shown] : cases) {
    EXPECT_EQ(StorageLocationsScreen::formatBytes(bytes), QString::fromUtf8(shown)) << bytes;
  }
}

TEST_F(StorageScreenTest, WhileAnActionRunsEveryInputAndButtonWaits) {
  // The store is held back, so the set action started below cannot finish and the busy state stays
  // still while it is inspected.
  StorageLocationsScreen* screen = open(false);
  EXPECT_EQ(text("storage-status-text"), QStringLiteral("Memuat status penyimpanan..."));
  const QString target = folder.path() + QStringLiteral("/projects");
  run("storage-set-active-field", "storage-set-active-submit", target);
  ASSERT_TRUE(screen->isBusy());
  for (const char* name : {"storage-set-active-field", "storage-relink-field", "storage-probe-field"}) {
    EXPECT_FALSE(find<QLineEdit>(name)->isEnabled()) << name;
  }
  for (const char* name : {"storage-set-active-submit", "storage-relink-submit", "storage-probe-run"}) {
    EXPECT_FALSE(find<QPushButton>(name)->isEnabled()) << name;
    EXPECT_EQ(find<QPushButton>(name)->text(), QStringLiteral("Memproses...")) << name;
  }
  EXPECT_FALSE(find<QToolButton>("storage-refresh")->isEnabled());
  // A second action while busy is not started.
  run("storage-relink-field", "storage-relink-submit", target);

  // Releases the store, which lets both the first status load and the waiting set action go on.
  pending.complete(store);
  ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
  EXPECT_EQ(notice(), QStringLiteral("Set lokasi aktif berhasil."));
  EXPECT_EQ(text("storage-status-text"), target);
  EXPECT_EQ(text("storage-status-detail"), QStringLiteral("Status: healthy"));
  // Still empty after everything has finished, which shows that the relink click above was dropped
  // and not queued.
  EXPECT_EQ(text("storage-relink-result"), QString());
  // A success empties the field, while a failed action leaves the path there for correction.
  EXPECT_TRUE(find<QLineEdit>("storage-set-active-field")->text().isEmpty());
  EXPECT_EQ(find<QPushButton>("storage-set-active-submit")->text(), QStringLiteral("Jalankan"));
  EXPECT_TRUE(find<QToolButton>("storage-refresh")->isEnabled());
}

TEST_F(StorageScreenTest, SetAndRelinkReportTheStoresAnswers) {
  StorageLocationsScreen* screen = open();
  // Waits for the first load, so that the status text is the store's answer and not the loading
  // message.
  ASSERT_TRUE(waitUntil([&] { return screen->loadedState().has_value(); }));
  EXPECT_EQ(text("storage-status-text"), QStringLiteral("Belum ada lokasi kustom aktif"));
  EXPECT_EQ(text("storage-bound-project"), QString());

  // An empty path goes to the store, which refuses it.
  run("storage-set-active-field", "storage-set-active-submit", QString());
  ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
  EXPECT_TRUE(notice().startsWith(QStringLiteral("Set lokasi aktif gagal: "))) << notice().toStdString();
  // Only the message belongs in the notice, without the prefix naming the error's type.
  EXPECT_FALSE(notice().contains(QStringLiteral("Error: "))) << "no type's name: " << notice().toStdString();

  const QString moved = folder.path() + QStringLiteral("/moved");
  QDir().mkpath(moved);
  run("storage-relink-field", "storage-relink-submit", moved);
  ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
  EXPECT_EQ(text("storage-relink-result"), QStringLiteral("Relink selesai. Lokasi aktif diperbarui."));
  EXPECT_EQ(notice(), QStringLiteral("Relink lokasi berhasil."));
  EXPECT_EQ(text("storage-status-text"), moved);

  // A project bound to the location must be in the relink target.
  testing::writeTextFile(store->file(), QByteArrayLiteral(R"({"schemaVersion": 1, "activeLocation": ")") +
                                            moved.toUtf8() + R"(", "boundProjectId": "saga"})");
  // The file was rewritten behind the screen's back, so only a refresh brings the bound project
  // into view.
  QTest::mouseClick(find<QToolButton>("storage-refresh"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !text("storage-bound-project").isEmpty(); }));
  EXPECT_EQ(text("storage-bound-project"), QStringLiteral("Proyek terikat: saga"));
  // The folder exists but holds nothing for project saga, so the store refuses it.
  run("storage-relink-field", "storage-relink-submit", folder.path());
  ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
  const QString failure = QStringLiteral("Relink target does not contain the bound project");
  EXPECT_EQ(text("storage-relink-result"), QStringLiteral("Relink gagal: ") + failure);
  EXPECT_EQ(notice(), QStringLiteral("Relink lokasi gagal: ") + failure);
  EXPECT_EQ(find<QLineEdit>("storage-relink-field")->text(), folder.path());
  // A refused relink leaves the earlier location active.
  EXPECT_EQ(text("storage-status-text"), moved);
}

TEST_F(StorageScreenTest, NarrowCardsPutTheButtonBelowTheField) {
  StorageLocationsScreen* screen = open();
  // One width on either side of the point where the card changes its layout, run in the same
  // window to show that the layout follows a resize.
  for (const auto& [width, sideBySide] : {std::pair{900, true}, std::pair{380, false}}) {
    SCOPED_TRACE(width);
    window.resize(width, 800);
    // The fixture puts no layout on the window, so the screen does not follow its size and is
    // resized by hand.
    screen->resize(width, 800);
    testing::drainEvents();
    auto* field = find<QLineEdit>("storage-probe-field");
    auto* button = find<QPushButton>("storage-probe-run");
    // Both rectangles are mapped to the window, since positions relative to different parents
    // could not be compared.
    const QRect fieldRect(field->mapTo(&window, QPoint()), field->size());
    const QRect buttonRect(button->mapTo(&window, QPoint()), button->size());
    if (sideBySide) {
      // QRect's right is the last column inside: a field at 10 that is 100 wide ends at 109, so a
      // button starting at 110 passes.
      EXPECT_GT(buttonRect.left(), fieldRect.right());
    } else {
      EXPECT_GT(buttonRect.top(), fieldRect.bottom());
    }
  }
}

}  // namespace
}  // namespace zelk
