/*
 * Drives the custom storage location store in a temporary folder, with a free-space reader whose
 * answer the tests set. Each test chooses locations, damages or removes what lies on disk and
 * loads again, all within its own fixture. Refusals are told apart by the type and mostly the
 * message of the error, and the file's bytes show whether a call changed the stored choice.
 */
#include "core/errors.h"
#include "project_store/persistence/custom_storage_location.h"
#include "project_store/persistence/custom_storage_location_store.h"
#include "project_store/persistence/storage_location_registry_resolver.h"
#include "support/async/blocking_wait.h"
#include "support/fake_drive_space_reader.h"
#include "support/temp_folders.h"
#include "support/thrown.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::writeTextFile;

using testing::failureOf;

// m_dir and m_reader must stay declared before m_store: members are initialised in that order, and
// the store's path comes from file(), which reads m_dir.
class CustomStorageTest : public ::testing::Test {
 protected:
  QString at(const QString& relative) const { return m_dir.path() + "/" + relative; }
  QString file() const { return at("support/ZelkTalvenor/storage_locations.json"); }

  QTemporaryDir m_dir;
  testing::FakeDriveSpaceReader m_reader;
  CustomStorageLocationStore m_store{file(), m_reader};
};

TEST_F(CustomStorageTest, NormalisesLocations) {
  EXPECT_EQ(CustomStorageLocation::normalizeLocation("  /data/Stories///  "), "/data/Stories");
  // The root is the exception to dropping trailing slashes, as nothing would be left of it.
  EXPECT_EQ(CustomStorageLocation::normalizeLocation("/"), "/");
  EXPECT_EQ(failureOf<ArgumentError>([] { CustomStorageLocation::normalizeLocation(" \t"); }),
            "Storage location cannot be empty");
  // The message carries the cleaned path, "rel/x" for "rel/./x/", not the text as it was given.
  EXPECT_EQ(failureOf<ArgumentError>([] { CustomStorageLocation::normalizeLocation("rel/./x/"); }),
            "Storage location must be an absolute path (got: rel/x)");
}

TEST_F(CustomStorageTest, SetActiveLocationCreatesTheFolderAndWritesTheFile) {
  // With no file yet, load gives the default state instead of throwing.
  EXPECT_EQ(blockingWait(m_store.load()), CustomStorageLocationState{});
  blockingWait(m_store.setActiveLocation(at("drive/Stories/")));
  EXPECT_TRUE(QDir(at("drive/Stories")).exists());
  EXPECT_FALSE(QFile::exists(at("drive/Stories/.zt_write_probe")));
  EXPECT_EQ(readTextFile(file()), QString("{\n  \"schemaVersion\": 1,\n  \"activeLocation\": \"%1\",\n"
                                          "  \"boundProjectId\": null\n}\n")
                                      .arg(at("drive/Stories"))
                                      .toUtf8());
  const CustomStorageLocationState state = blockingWait(m_store.load());
  EXPECT_EQ(state.activeLocation, at("drive/Stories"));
  EXPECT_EQ(state.status, StorageLocationStatus::healthy);

  // The parent goes along with Stories. Load still returns a state and reports the loss through
  // its status.
  QDir(at("drive")).removeRecursively();
  EXPECT_EQ(blockingWait(m_store.load()).status, StorageLocationStatus::missingDrive);
}

TEST_F(CustomStorageTest, RefusesUnusableLocationsAndKeepsThePreviousChoice) {
  blockingWait(m_store.setActiveLocation(at("first")));
  const QByteArray before = readTextFile(file());

  // 512 * 1024 is 524288 bytes, half of the 1048576 required.
  m_reader.set(512 * 1024);
  EXPECT_EQ(failureOf<StateError>([&] { blockingWait(m_store.setActiveLocation(at("second"))); }),
            "Custom storage location lacks free space: 524288 bytes free, 1048576 required");
  // No folder can be made below a regular file, so this refusal comes from the file system rather
  // than from the space check.
  writeTextFile(at("plain-file"), "x");
  EXPECT_EQ(failureOf<FileSystemException>([&] { blockingWait(m_store.setActiveLocation(at("plain-file/sub"))); })
                .isEmpty(),
            false);
  // One comparison covers both refusals: neither may have rewritten the file.
  EXPECT_EQ(readTextFile(file()), before);

  // Free space that cannot be read is assumed ample when the folder takes a
  // write.
  m_reader.set(-1);
  blockingWait(m_store.setActiveLocation(at("third")));
  EXPECT_EQ(blockingWait(m_store.load()).activeLocation, at("third"));

  // This local hides the fixture's file() for the rest of the test.
  const StorageLocationProbeResult file = CustomStorageLocation::probe(at("plain-file"), m_reader);
  EXPECT_EQ(file.reason, StorageProbeReason::notADirectory);
  EXPECT_TRUE(file.exists);
  // The parent of "nowhere" exists, yet the reason is driveMissing: a missing folder is enough for
  // it.
  EXPECT_EQ(CustomStorageLocation::probe(at("nowhere"), m_reader).reason, StorageProbeReason::driveMissing);
}

TEST_F(CustomStorageTest, RelinkNeedsTheBoundProject) {
  // The bound project is looked for as <id>.zelkproject directly in the target, so new/ is refused
  // while empty and accepted once new/p1.zelkproject is there.
  writeTextFile(file(), "{\"activeLocation\": \"/gone/Stories\", \"boundProjectId\": \"p1\"}");
  QDir().mkpath(at("new"));
  EXPECT_EQ(failureOf<StateError>([&] { blockingWait(m_store.relinkLocation(at("new"))); }),
            "Relink target does not contain the bound project");
  QDir().mkpath(at("new/p1.zelkproject"));
  blockingWait(m_store.relinkLocation(at("new")));
  const CustomStorageLocationState state = blockingWait(m_store.load());
  EXPECT_EQ(state.activeLocation, at("new"));
  EXPECT_EQ(state.boundProjectId, "p1");

  // Joined to other/, the id "../new/p1" would lead to new/p1.zelkproject, which exists by now. It
  // must still not count as found.
  writeTextFile(file(), "{\"activeLocation\": null, \"boundProjectId\": \"../new/p1\"}");
  EXPECT_EQ(failureOf<StateError>([&] { blockingWait(m_store.relinkLocation(at("other"))); }),
            "Relink target does not contain the bound project");
}

TEST_F(CustomStorageTest, UnreadableFileFallsBackToItsBackup) {
  blockingWait(m_store.setActiveLocation(at("first")));
  // The second write leaves the first choice as the backup, which is why the damaged file below
  // yields "first" and not "second".
  blockingWait(m_store.setActiveLocation(at("second")));
  writeTextFile(file(), "[1]");
  EXPECT_EQ(blockingWait(m_store.load()).activeLocation, at("first"));

  writeTextFile(file(), "{\"activeLocation\": 3}");
  EXPECT_EQ(failureOf<CustomStorageRegistryUnreadableException>([&] { blockingWait(m_store.load()); }),
            "CustomStorageRegistryUnreadableException(" + file() + ": \"activeLocation\" must be a text or null)");
}

TEST_F(CustomStorageTest, ResolverBringsTheLegacyFileOverOnce) {
  const QString legacy = at("documents/ZelkTalvenor/storage_locations.json");
  writeTextFile(legacy, "{\"schemaVersion\":1,\"activeLocation\":null,\"boundProjectId\":null}");
  // The legacy bytes arrive unchanged in the support folder, and the old file gives way to one
  // ending in .imported.
  EXPECT_EQ(blockingWait(StorageLocationRegistryResolver::resolve(at("support"), legacy)), file());
  EXPECT_EQ(readTextFile(file()), "{\"schemaVersion\":1,\"activeLocation\":null,\"boundProjectId\":null}");
  EXPECT_FALSE(QFile::exists(legacy));
  EXPECT_TRUE(QFile::exists(legacy + ".imported"));

  // The registry is in place by now, so a legacy file that turns up later is left alone.
  writeTextFile(legacy, "{}");
  blockingWait(StorageLocationRegistryResolver::resolve(at("support"), legacy));
  EXPECT_EQ(readTextFile(legacy), "{}");
}

}  // namespace
}  // namespace zelk
