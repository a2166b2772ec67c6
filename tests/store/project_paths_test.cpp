/*
 * Checks where ProjectPaths puts the projects root and the files that go with it. The default
 * chain tries the documents, support and temporary folders in turn and takes the first where the
 * root can be created. A usable custom location comes before that chain, and an explicit root has
 * no fallback. Answers follow the present state of the disk, so the tests change folders between
 * calls on one object.
 */
#include "core/errors.h"
#include "project_store/persistence/custom_storage_location_store.h"
#include "project_store/persistence/project_paths.h"
#include "storage_test_folders.h"
#include "support/async/blocking_wait.h"
#include "support/fake_drive_space_reader.h"
#include "support/temp_folders.h"

#include <QDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::writeTextFile;

TEST(ProjectPaths, DefaultChainSkipsCandidatesThatCannotBeCreated) {
  testing::SettableWellKnownFolders folders;
  const ProjectPaths paths(folders);
  EXPECT_EQ(blockingWait(paths.root()), folders.root() + "/documents/ZelkTalvenor/Projects");
  // Asking for the root has created it, which is how a candidate proves usable.
  EXPECT_TRUE(QDir(folders.root() + "/documents/ZelkTalvenor/Projects").exists());
  // In the default chain the registry and the locations file lie beside Projects, not in it.
  EXPECT_EQ(blockingWait(paths.registry()), folders.root() + "/documents/ZelkTalvenor/projects.json");
  EXPECT_EQ(blockingWait(paths.rootDirectoryFile()), folders.root() + "/documents/ZelkTalvenor/storage_locations.json");
  EXPECT_EQ(blockingWait(paths.project("abc")), folders.root() + "/documents/ZelkTalvenor/Projects/abc.zelkproject");
  // "../abc" would land next to Projects instead of inside it.
  EXPECT_THROW(blockingWait(paths.project("../abc")), PathEscapeException);

  // A file where a folder must go makes a candidate unusable.
  writeTextFile(folders.root() + "/blocked", "x");
  folders.m_documents = folders.root() + "/blocked";
  EXPECT_EQ(blockingWait(paths.root()), folders.root() + "/support/ZelkTalvenor/Projects");
  // An empty support path drops out as well, which leaves the temporary folder, whose expected
  // path carries ZelkTalvenor/Projects twice.
  folders.m_support.clear();
  EXPECT_EQ(blockingWait(paths.root()), folders.root() + "/tmp/ZelkTalvenor/Projects/ZelkTalvenor/Projects");

  // With this the last of the three candidates is gone. The error quotes a file system failure,
  // and only its beginning is compared.
  folders.m_temporary = folders.root() + "/blocked";
  try {
    blockingWait(paths.root());
    FAIL() << "no candidate should work";
  } catch (const StateError& error) {
    EXPECT_TRUE(error.message().startsWith("Unable to create a writable project root: FileSystemException"))
        << error.message().toStdString();
  }
}

TEST(ProjectPaths, AFileWhereAProjectsRootMustGoMakesTheCandidateUnusable) {
  // Puts the blocking file at each level of the documents path in turn. The whole candidate is
  // given up each time, so the registry moves to support along with the root, and the file keeps
  // its content.
  for (const char* blocked : {"documents", "documents/ZelkTalvenor", "documents/ZelkTalvenor/Projects"}) {
    SCOPED_TRACE(blocked);
    testing::SettableWellKnownFolders folders;
    writeTextFile(folders.root() + "/" + blocked, "x");
    const ProjectPaths paths(folders);
    EXPECT_EQ(blockingWait(paths.root()), folders.root() + "/support/ZelkTalvenor/Projects");
    EXPECT_EQ(blockingWait(paths.registry()), folders.root() + "/support/ZelkTalvenor/projects.json");
    EXPECT_EQ(testing::readTextFile(folders.root() + "/" + blocked), "x");

    // An explicit root has no next candidate, so the same file makes root() throw.
    const ProjectPaths fixed = ProjectPaths::withRoot(folders.root() + "/" + blocked);
    EXPECT_THROW(blockingWait(fixed.root()), FileSystemException);
  }
}

TEST(ProjectPaths, ExplicitRootAndCustomLocations) {
  testing::SettableWellKnownFolders folders;
  const ProjectPaths fixed = ProjectPaths::withRoot(folders.root() + "/R");
  EXPECT_EQ(blockingWait(fixed.project("abc")), folders.root() + "/R/abc.zelkproject");
  // With an explicit root both files lie inside it.
  EXPECT_EQ(blockingWait(fixed.registry()), folders.root() + "/R/projects.json");
  EXPECT_EQ(blockingWait(fixed.rootDirectoryFile()), folders.root() + "/R/storage_locations.json");

  testing::FakeDriveSpaceReader reader;
  const QString storeFile = folders.root() + "/support/ZelkTalvenor/storage_locations.json";
  auto store = std::make_shared<CustomStorageLocationStore>(storeFile, reader);
  const ProjectPaths paths(folders, store);
  const QString stories = folders.root() + "/D/Stories";
  QDir().mkpath(stories);
  blockingWait(store->setActiveLocation(stories));
  EXPECT_EQ(blockingWait(paths.root()), stories);
  // For D/Stories the registry lies beside the location, in D, but the locations file inside it.
  EXPECT_EQ(blockingWait(paths.registry()), folders.root() + "/D/projects.json");
  EXPECT_EQ(blockingWait(paths.rootDirectoryFile()), stories + "/storage_locations.json");

  // The drive goes away: the default chain takes over, the store keeps its
  // choice.
  const QByteArray stored = testing::readTextFile(storeFile);
  QDir(folders.root() + "/D").removeRecursively();
  EXPECT_EQ(blockingWait(paths.root()), folders.root() + "/documents/ZelkTalvenor/Projects");
  EXPECT_EQ(testing::readTextFile(storeFile), stored);
  // Creating the folder again would put new projects at the path of a drive that is not there.
  EXPECT_FALSE(QDir(stories).exists());
}

}  // namespace
}  // namespace zelk
