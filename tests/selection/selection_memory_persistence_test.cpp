#include "core/state/provider_container.h"
#include "project_store/selection/selection_controller.h"
#include "project_store/selection/selection_memory_file.h"
#include "project_store/selection/selection_memory_persistence.h"
#include "support/async/blocking_wait.h"
#include "support/sync_probe.h"
#include "support/temp_folders.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::drainEvents;
using testing::readTextFile;
using testing::writeTextFile;

// Stands in for the open project session.
const StateProvider<std::optional<ProjectPackage>> testSessionPackageProvider{
    "testSessionPackageProvider", [](Ref) { return std::optional<ProjectPackage>{}; }};

class SelectionMemoryPersistenceTest : public ::testing::Test {
 protected:
  ProjectPackage package(const QString& id) const {
    return ProjectPackage(id, m_folder.path() + QLatin1Char('/') + id + ProjectPackage::kSuffix);
  }
  QString fileOf(const QString& id) const { return selectionMemoryFileFor(package(id)); }
  // The file once the writes asked so far have ended.
  QByteArray stored(const QString& id) const {
    testing::blockingWait(selectionMemoryWritten(fileOf(id)));
    return readTextFile(fileOf(id));
  }
  void openSession(std::optional<ProjectPackage> opened) {
    m_container.notifier(testSessionPackageProvider)->set(std::move(opened));
    drainEvents();
  }
  void select(const char* id, AssetType type, const QString& projectId) {
    m_controller->select(SelectionModel{QString::fromLatin1(id), type, projectId});
  }

  QTemporaryDir m_folder;
  ProviderContainer m_container{
      {openProjectPackageProvider.overrideWith([](Ref ref) { return ref.watch(testSessionPackageProvider); })}};
  std::shared_ptr<SelectionController> m_controller = m_container.notifier(selectionProvider);
  // What the explorer panel does while it is shown.
  ProviderSubscription m_explorer = m_container.listen(selectionMemoryPersistenceProvider, [](std::monostate) {});
};

TEST_F(SelectionMemoryPersistenceTest, EachOpenProjectKeepsItsOwnMemoryFile) {
  const QString p = QStringLiteral("p");
  const QString q = QStringLiteral("q");
  const QByteArray before = R"({"version":1,"workspaces":{"p":{"character":"c-stored","story":"s-stored"}}})";
  writeTextFile(fileOf(p), before);

  // Without an open project nothing is read or written.
  select("c-now", AssetType::character, p);
  EXPECT_FALSE(m_controller->remembersWorkspace(p, AssetType::story));
  EXPECT_EQ(stored(p), before);

  openSession(package(p));
  EXPECT_TRUE(m_controller->remembersWorkspace(p, AssetType::story));
  select("f1", AssetType::faction, p);
  EXPECT_EQ(stored(p),
            QByteArray(R"({"version":1,"workspaces":{"p":{"character":"c-now","story":"s-stored","faction":"f1"}}})"));

  // Switching projects: p's selection is released while p is still open.
  releaseForeignSelection(*m_controller, q);
  openSession(package(q));
  select("s9", AssetType::story, q);
  EXPECT_EQ(stored(q), QByteArray(R"({"version":1,"workspaces":{"q":{"story":"s9"}}})"));
  EXPECT_EQ(stored(p),
            QByteArray(R"({"version":1,"workspaces":{"p":{"character":"c-now","story":"s-stored","faction":"f1"}}})"));

  // A clear writes too; an emptied kind disappears from the file.
  m_controller->selectWorkspace({}, q, AssetType::story);
  EXPECT_EQ(stored(q), QByteArray(R"({"version":1,"workspaces":{}})"));

  // After the close nothing reaches q's file any more.
  openSession(std::nullopt);
  select("s10", AssetType::story, q);
  EXPECT_EQ(stored(q), QByteArray(R"({"version":1,"workspaces":{}})"));
}

TEST_F(SelectionMemoryPersistenceTest, ReopeningInTheSameRunDoesNotMergeTheFileAgain) {
  const QString p = QStringLiteral("p");
  openSession(package(p));
  select("c1", AssetType::character, p);
  openSession(std::nullopt);
  writeTextFile(fileOf(p), R"({"version":1,"workspaces":{"p":{"character":"c-old","story":"s-old"}}})");

  openSession(package(p));
  EXPECT_FALSE(m_controller->remembersWorkspace(p, AssetType::story));
  m_controller->clear();
  EXPECT_EQ(stored(p), QByteArray(R"({"version":1,"workspaces":{"p":{"character":"c1"}}})"));
}

// A slow disk: every flush of the memory's file waits. Selecting never waits
// for one, and the file ends with the last selection, not an earlier one
// written late.
TEST_F(SelectionMemoryPersistenceTest, SelectingNeverWaitsForTheFilesFlush) {
  const QString p = QStringLiteral("p");
  openSession(package(p));
  const int flushesBefore = testing::SyncProbe::flushesOnThisThread();
  {
    testing::SyncProbe::Hold slowDisk(QStringLiteral("selection_memory.json.tmp"));
    const testing::LateRelease late(slowDisk);
    for (const char* id : {"c1", "c2", "c3"}) select(id, AssetType::character, p);
    select("s1", AssetType::story, p);
    EXPECT_FALSE(late.released()) << "a selection waited for the memory file's flush";
    EXPECT_EQ(testing::SyncProbe::flushesOnThisThread(), flushesBefore);
    EXPECT_EQ(stored(p), QByteArray(R"({"version":1,"workspaces":{"p":{"character":"c3","story":"s1"}}})"));
  }
  EXPECT_EQ(testing::SyncProbe::flushesOnThisThread(), flushesBefore);
}

}  // namespace
}  // namespace zelk
