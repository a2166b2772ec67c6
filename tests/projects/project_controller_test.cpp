/*
 * Checks what creating, moving, deleting and giving covers to projects leave in the controller's
 * list, in the registry and on disk. Tests act through the controller, then compare its list with
 * the stored entries and with the files in the package. Injected faults and a clock moved by hand
 * make failures and cover names predictable. The last test leaves the fixture aside and runs the
 * repository over a data source without a registry.
 */
#include "core/errors.h"
#include "core/json/json.h"
#include "database/project/project_database.h"
#include "project_store/project_package/project_package.h"
#include "projects/project_controller_fixture.h"
#include "support/thrown.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::writeTextFile;

bool exists(const QString& path) { return QFileInfo::exists(path); }
bool hasManifest(const QString& package) {
  return QFileInfo(package + QStringLiteral("/manifest/project.json")).isFile();
}

// Adds the chosen project, which is separate from the open session: choosing a project here opens
// nothing.
class ProjectControllerTest : public testing::ProjectStoreTest {
 protected:
  void choose(const ProjectModel& project) { container->notifier(currentProjectProvider)->set(project); }
  std::optional<ProjectModel> chosen() { return container->read(currentProjectProvider); }
};

// One project goes through its whole life, with a restart after each stage so that the following
// checks rest on what was stored and not on the state of the running controller.
TEST_F(ProjectControllerTest, CreatesListsMovesAndDeletesAcrossRestarts) {
  EXPECT_TRUE(listed().empty());
  const ProjectModel demo = create(QStringLiteral("Demo"));
  EXPECT_EQ(demo.localPath(), root() + QLatin1Char('/') + demo.id() + QStringLiteral(".zelkproject"));
  EXPECT_TRUE(hasManifest(demo.localPath()));
  // The marker belongs to a creation still under way, so a finished one must have removed it.
  EXPECT_FALSE(exists(ProjectPackage(demo.id(), demo.localPath()).creationMarkerFile()));
  EXPECT_EQ(demo.name(), QStringLiteral("Demo"));
  EXPECT_EQ(demo.version(), QStringLiteral("0.1.0"));
  EXPECT_EQ(demo.createdAt(), clock.now());
  EXPECT_EQ(demo.lastOpenedAt(), clock.now());
  EXPECT_EQ(listed(), std::vector<ProjectModel>{demo});
  // Local times are stored without a zone, as the registry has always had
  // them.
  const Json stored = parseJson(readTextFile(registryFile()));
  // Accepts both layouts of the registry: a bare array of entries, or an object with the array
  // under projects.
  const Json& entry = stored.is_array() ? stored.at(0) : stored.at("projects").at(0);
  EXPECT_EQ(entry.at("createdAt").get<std::string>(), "2024-01-02T03:04:05.000");

  restart();
  // Equality after the restart means the entry survives being written and read, the times without
  // a zone included.
  EXPECT_EQ(listed(), std::vector<ProjectModel>{demo});

  const ProjectModel other = create(QStringLiteral("Other"), folder(QStringLiteral("Custom")));
  EXPECT_EQ(other.localPath(), folder(QStringLiteral("Custom")) + QLatin1Char('/') + other.id() + ".zelkproject");
  choose(demo);
  // The given folder is the parent. The package keeps its own folder name, the id followed by
  // .zelkproject, inside it.
  const QString moved = blockingWait(controller()->moveProject(folder(QStringLiteral("Elsewhere")), demo.id()));
  EXPECT_EQ(moved, folder(QStringLiteral("Elsewhere")) + QLatin1Char('/') + demo.id() + ".zelkproject");
  EXPECT_FALSE(exists(demo.localPath()));
  EXPECT_TRUE(hasManifest(moved));
  EXPECT_EQ(chosen(), std::nullopt) << "the moved project is no longer the chosen one";
  ASSERT_EQ(listed().size(), 2u);
  // The move changes the entry in place: demo was created first and is still at index 0, ahead of
  // the other project.
  EXPECT_EQ(listed()[0].localPath(), moved);

  restart();
  EXPECT_EQ(listed()[0].localPath(), moved);
  choose(other);
  // The other project is the chosen one here, the opposite of the move above, so this shows that a
  // delete clears the choice only when it concerns the deleted project.
  blockingWait(controller()->deleteProject(demo.id()));
  EXPECT_EQ(listed(), std::vector<ProjectModel>{other});
  EXPECT_EQ(chosen(), other) << "another chosen project stays";
  EXPECT_TRUE(hasManifest(moved)) << "the package is kept for recovery";
  // The deleted id is recorded in a file beside the registry. With the package still on disk, that
  // record is the lasting trace of the delete.
  EXPECT_TRUE(readTextFile(ProjectRegistryService::tombstonePathOf(registryFile())).contains(demo.id().toUtf8()));

  restart();
  EXPECT_EQ(listed(), std::vector<ProjectModel>{other});
}

TEST_F(ProjectControllerTest, DeletingTheOpenProjectClosesItFirstAndKeepsItsPackage) {
  const ProjectModel demo = create(QStringLiteral("Demo"));
  choose(demo);
  const auto sessions = container->notifier(projectSessionProvider);
  // Holding the session keeps the object alive after it is closed, so its database can still be
  // asked whether it is open.
  const std::shared_ptr<ProjectSession> session = blockingWait(sessions->openProject(demo.id()));
  ASSERT_TRUE(session);

  blockingWait(controller()->deleteProject(demo.id()));
  EXPECT_FALSE(session->database().isOpen());
  EXPECT_EQ(container->read(currentProjectIdProvider), std::nullopt);
  EXPECT_EQ(chosen(), std::nullopt);
  EXPECT_TRUE(listed().empty());
  EXPECT_TRUE(hasManifest(demo.localPath()));
  // The package stays but its session file must go, as nothing has the project open any longer.
  EXPECT_FALSE(exists(ProjectPackage(demo.id(), demo.localPath()).sessionFile()));

  // A package left in the projects root is not taken back in by a load.
  restart();
  EXPECT_TRUE(listed().empty());
}

TEST_F(ProjectControllerTest, AFailedRegistryWriteDeletesTheNewPackage) {
  // A project that already exists shows that cleaning up after the failure touches only the new
  // package.
  create(QStringLiteral("Kept"));
  const std::vector<ProjectModel> before = listed();
  const QStringList packages = entries(root());
  faults.failWrites = true;
  EXPECT_EQ(testing::failureOf<StateError>(
                [&] { blockingWait(controller()->createProject(QStringLiteral("Lost"), {}, {})); }),
            QStringLiteral("registry write failed"));
  EXPECT_EQ(entries(root()), packages) << "no package of the failed creation is left";
  EXPECT_EQ(listed(), before);
  faults.failWrites = false;
  // Read from the registry service, past both the controller and the faulty repository, so a
  // half-made entry could not hide behind the list.
  EXPECT_EQ(registered(), before);
}

// The counterpart of the failed write: here the entry is already registered when the error comes.
// Deleting the package at that point would leave an entry that leads nowhere, so both must stay.
TEST_F(ProjectControllerTest, AFailedListReadAfterRegisteringKeepsPackageAndEntry) {
  faults.failLists = true;
  EXPECT_EQ(testing::failureOf<StateError>(
                [&] { blockingWait(controller()->createProject(QStringLiteral("Demo"), {}, {})); }),
            QStringLiteral("list unreadable"));
  faults.failLists = false;
  const std::vector<ProjectModel> entries = registered();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name(), QStringLiteral("Demo"));
  EXPECT_TRUE(hasManifest(entries[0].localPath()));
  // Drops what the controller kept from the failed read, so that listed() goes through the
  // repository again.
  container->invalidate(projectControllerProvider);
  EXPECT_EQ(listed(), entries);
}

// The old cover file is deleted only if it lies directly in the package and has a cover name. Each
// case stores a previous path, puts a real file there, sets a new cover and looks whether the old
// file is still present.
TEST_F(ProjectControllerTest, ACoverReplacesOnlyAPreviousCoverOfItsOwn) {
  struct Case {
    const char* name;
    QString previous;  // relative to the package, or absolute
    bool deleted;
  };
  // Has the same file name as the package's own cover in the first case, so only its place can
  // save it from deletion.
  const QString outside = folder(QStringLiteral("Pictures")) + QStringLiteral("/cover-1.png");
  const Case cases[] = {
      {"own cover", QStringLiteral("cover-1.png"), true},
      {"other name", QStringLiteral("poster.png"), false},
      {"cover in a subfolder", QStringLiteral("covers/cover-1.png"), false},
      {"cover above the package", QStringLiteral("../cover-1.png"), false},
      {"absolute cover path", outside, false},
  };
  // The capital extension is deliberate input: Photo.PNG must be stored under a name ending in
  // .png.
  const QString image = folder(QStringLiteral("Pictures")) + QStringLiteral("/Photo.PNG");
  writeTextFile(image, "new image");
  auto repository = container->read(projectRepositoryProvider);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProjectModel project = create(QString::fromLatin1(c.name));
    // An absolute path is used as it is, a relative one is taken from the package. So
    // ../cover-1.png lands in the projects root, beside the package.
    const QString previousFile =
        QFileInfo(c.previous).isAbsolute() ? c.previous : project.localPath() + QLatin1Char('/') + c.previous;
    writeTextFile(previousFile, "old image");
    blockingWait(repository->updateProject(project.copyWith({.thumbnailPath = c.previous})));
    // Moves to a time the project cannot have had yet, so the updatedAt check below cannot pass on
    // the time of its creation.
    clock.advanceMilliseconds(1);

    blockingWait(controller()->setCover(project.id(), image));
    // The name carries the clock's milliseconds: at 1000 it would be cover-1000.png. The clock
    // must not move between setCover and this line.
    const QString name = QStringLiteral("cover-%1.png").arg(clock.now().millisecondsSinceEpoch());
    EXPECT_EQ(readTextFile(project.localPath() + QLatin1Char('/') + name), "new image");
    const std::optional<ProjectModel> stored = blockingWait(repository->getProject(project.id()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->thumbnailPath(), name);
    EXPECT_EQ(stored->updatedAt(), clock.now());
    EXPECT_EQ(exists(previousFile), !c.deleted);
    const auto inList = listed();
    // Projects of earlier cases are still listed, so the entry is searched for and not expected at
    // an index.
    EXPECT_TRUE(std::any_of(inList.begin(), inList.end(), [&](const ProjectModel& p) { return p == *stored; }));
  }
}

TEST_F(ProjectControllerTest, ACoverForAnUnknownProjectCopiesNothing) {
  const ProjectModel demo = create(QStringLiteral("Demo"));
  const QString image = folder(QStringLiteral("Pictures")) + QStringLiteral("/photo.jpg");
  writeTextFile(image, "image");
  const QStringList before = entries(demo.localPath());
  EXPECT_EQ(testing::failureOf<StateError>(
                [&] { blockingWait(controller()->setCover(QStringLiteral("missing"), image)); }),
            QStringLiteral("Project missing is not in the registry."));
  EXPECT_EQ(entries(demo.localPath()), before);

  // Set twice: only the newer cover stays.
  blockingWait(controller()->setCover(demo.id(), image));
  // Gives the second cover another name. At an unchanged time both would share one name, and a
  // single file would prove nothing.
  clock.advanceMilliseconds(5);
  blockingWait(controller()->setCover(demo.id(), image));
  const QStringList covers = QDir(demo.localPath()).entryList({QStringLiteral("cover-*")}, QDir::Files);
  EXPECT_EQ(covers, QStringList{QStringLiteral("cover-%1.jpg").arg(clock.now().millisecondsSinceEpoch())});

  // A failed registry write leaves the entry and no new file.
  faults.failWrites = true;
  // If the first cover was made at T and the second at T+5, this one would be named for T+10, so a
  // copy left behind would appear as an extra file.
  clock.advanceMilliseconds(5);
  EXPECT_THROW(blockingWait(controller()->setCover(demo.id(), image)), StateError);
  // Equality checks two things: the new copy is gone, and the previous cover, which the entry
  // still names, was not deleted ahead of the failed write.
  EXPECT_EQ(QDir(demo.localPath()).entryList({QStringLiteral("cover-*")}, QDir::Files), covers);
}

// A package copied or synced from elsewhere may hold a link at the name the
// next cover takes: the copy must not write through it into the user's file.
TEST_F(ProjectControllerTest, ACoverNameThatIsALinkLeavesTheLinksTargetUntouched) {
  const ProjectModel demo = create(QStringLiteral("Demo"));
  const QString image = folder(QStringLiteral("Pictures")) + QStringLiteral("/photo.png");
  writeTextFile(image, "new image");
  const QString thesis = folder(QStringLiteral("Documents")) + QStringLiteral("/thesis.docx");
  writeTextFile(thesis, "the user's thesis");
  clock.advanceMilliseconds(1);
  const QString name = QStringLiteral("cover-%1.png").arg(clock.now().millisecondsSinceEpoch());
  // The link takes exactly the name the next cover will get, so the clock stays still from here
  // until setCover.
  ASSERT_TRUE(QFile::link(thesis, demo.localPath() + QLatin1Char('/') + name));

  const auto error = testing::thrownBy<FileSystemException>([&] { blockingWait(controller()->setCover(demo.id(), image)); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->operation(), QStringLiteral("Refused to follow a symbolic link inside the project"));
  EXPECT_EQ(readTextFile(thesis), "the user's thesis");
  // Nothing may appear beside the link's target either, such as a partial copy.
  EXPECT_EQ(entries(folder(QStringLiteral("Documents"))), QStringList{QStringLiteral("thesis.docx")});
  const std::optional<ProjectModel> stored = blockingWait(container->read(projectRepositoryProvider)->getProject(demo.id()));
  ASSERT_TRUE(stored);
  // The refusal comes before the entry is changed, so the project still has no cover.
  EXPECT_EQ(stored->thumbnailPath(), std::nullopt);
}

TEST(ProjectLocalDataSourceTest, WithoutARegistryKeepsOneEntryPerId) {
  const auto model = [](const char* id, const char* name) {
    ProjectModel::Fields fields;
    fields.id = QString::fromLatin1(id);
    fields.name = QString::fromLatin1(name);
    return ProjectModel(fields);
  };
  ProjectRepositoryImpl repository(std::make_shared<ProjectLocalDataSource>());
  blockingWait(repository.createProject(model("a", "First")));
  blockingWait(repository.createProject(model("b", "Second")));
  // Creating with a known id replaces the entry instead of adding one: after a, b and a again
  // there are two entries, and a now has the name Renamed.
  blockingWait(repository.createProject(model("a", "Renamed")));
  blockingWait(repository.updateProject(model("b", "Updated")));
  EXPECT_EQ(blockingWait(repository.getProjects()),
            (std::vector<ProjectModel>{model("a", "Renamed"), model("b", "Updated")}));
  blockingWait(repository.deleteProject(QStringLiteral("a")));
  EXPECT_EQ(blockingWait(repository.getProject(QStringLiteral("a"))), std::nullopt);
  EXPECT_EQ(blockingWait(repository.getProject(QStringLiteral("b"))), model("b", "Updated"));
}

}  // namespace
}  // namespace zelk
