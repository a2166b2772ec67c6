/*
 * Lays out a projects folder as an interrupted import leaves it and checks what the recovery makes
 * of it. A stash is a hidden package folder, and a claim is a JSON file that pairs a project id
 * with a stash path. A claimed stash replaces the package in place, an unclaimed one only fills a
 * gap, and stashes that are unreadable, in use or aimed outside the root stay as they are. The
 * count returned is that of the packages put back.
 */
#include "project_store/persistence/import_claim.h"
#include "project_store/persistence/import_stash_recovery.h"
#include "project_store/project_package/project_manifest.h"
#include "support/fake_clock.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::readTextFile;
using testing::writeTextFile;

class ImportStashTest : public ::testing::Test {
 protected:
  QString at(const QString& relative) const { return m_dir.path() + "/" + relative; }
  QStringList entries() const {
    // Hidden is needed because stashes, claims and scratch folders begin with a dot.
    return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  // A stash holding a package of `id` with a marker file to recognise it.
  QString stash(const QString& id, const QByteArray& tag) {
    // Only the folder name has its slashes replaced. The manifest keeps the raw id, so a stash for
    // "../escaped" lies inside the root while its stored id points out of it.
    const QString folder = at("." + QString(id).replace("/", "_") + ".zelkproject.import-backup-1");
    const ProjectManifest manifest({.projectId = id,
                                    .name = "N",
                                    .description = "",
                                    .createdAt = m_clock.nowUtc(),
                                    .updatedAt = m_clock.nowUtc(),
                                    .applicationVersion = "1",
                                    .projectVersion = "1",
                                    .tags = {}});
    writeTextFile(folder + "/manifest/project.json", manifest.toJsonText().toUtf8());
    writeTextFile(folder + "/tag", tag);
    return folder;
  }
  void claim(const QString& id, const QString& stashPath) {
    writeTextFile(at(".import-claim-" + id + ".json"),
                  QString("{\"projectId\":\"%1\",\"stashPath\":\"%2\"}").arg(id, stashPath).toUtf8());
  }
  int recover() { return ImportStashRecovery::recoverInterruptedImportStashes(m_dir.path(), m_clock); }

  QTemporaryDir m_dir;
  testing::FakeClock m_clock;
};

TEST_F(ImportStashTest, ClaimedStashReplacesTheHalfImportedPackage) {
  claim("a", stash("a", "stashed"));
  writeTextFile(at("a.zelkproject/tag"), "half imported");
  EXPECT_EQ(recover(), 1);
  EXPECT_EQ(readTextFile(at("a.zelkproject/tag")), "stashed");
  // The package pushed aside is kept under a name made of its id and the clock's microseconds,
  // which the fake clock makes predictable.
  const QString scratch = ".import-scratch-a-" + QString::number(m_clock.now().microsecondsSinceEpoch());
  EXPECT_EQ(readTextFile(at(scratch + "/tag")), "half imported");
  EXPECT_EQ(entries(), (QStringList{scratch, "a.zelkproject"}));
}

TEST_F(ImportStashTest, UnclaimedStashOnlyFillsAnEmptyPlace) {
  stash("a", "stashed a");
  writeTextFile(at("a.zelkproject/tag"), "current");
  stash("b", "stashed b");
  EXPECT_EQ(recover(), 1);
  EXPECT_EQ(readTextFile(at("a.zelkproject/tag")), "current");
  // The stash that was not needed is kept, not deleted.
  EXPECT_EQ(readTextFile(at(".a.zelkproject.import-backup-1/tag")), "stashed a");
  EXPECT_EQ(readTextFile(at("b.zelkproject/tag")), "stashed b");
}

TEST_F(ImportStashTest, SkipsUnreadableStashesAndRunningImports) {
  writeTextFile(at(".x.zelkproject.import-backup-1/manifest/project.json"), "{broken");
  QDir().mkpath(at(".y.zelkproject.import-backup-1"));
  // A stored id that names a place outside the root is never followed.
  const QString escaping = stash("../escaped", "escaping");
  claim("r", stash("r", "running"));
  // The mark is set by id alone, without the fixture's folder, so it has to be cleared again or it
  // could reach into later tests.
  ImportClaim::markActive("r");
  const QStringList before = entries();
  EXPECT_EQ(recover(), 0);
  ImportClaim::clearActive("r");
  EXPECT_EQ(entries(), before);
  // Joined to the root, the stored id would have put the package beside the temporary folder.
  EXPECT_FALSE(QFile::exists(m_dir.path() + "/../escaped.zelkproject"));
  EXPECT_TRUE(QDir(escaping).exists());
}

TEST_F(ImportStashTest, SweepsClaimsThatGuardNothing) {
  // Of the four claims two are swept: one is not JSON, one names a stash that does not exist.
  // "kept" stays because its path exists, "active" because its import is marked as running, though
  // its path is missing.
  writeTextFile(at(".import-claim-bad.json"), "not json");
  claim("gone", at(".gone.zelkproject.import-backup-9"));
  QDir().mkpath(at("elsewhere"));
  claim("kept", at("elsewhere"));
  claim("active", at("missing"));
  ImportClaim::markActive("active");
  EXPECT_EQ(recover(), 0);
  ImportClaim::clearActive("active");
  EXPECT_EQ(entries(), (QStringList{".import-claim-active.json", ".import-claim-kept.json", "elsewhere"}));

  QTemporaryDir other;
  // A root that does not exist means nothing to recover, and asking must not create it.
  const QString missing = other.path() + "/nothing";
  EXPECT_EQ(ImportStashRecovery::recoverInterruptedImportStashes(missing, m_clock), 0);
  EXPECT_FALSE(QFile::exists(missing));
}

}  // namespace
}  // namespace zelk
