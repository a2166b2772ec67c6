#pragma once
#include "core/errors.h"
#include "project_store/persistence/move_file_operations.h"
#include "project_store/persistence/project_move_service.h"
#include "project_store/persistence/project_paths.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_relocation_service.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"
#include "support/fake_drive_space_reader.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace zelk::testing {

// Thrown by ScriptedMoveOperations to stop an operation the way a crash
// would: no handler of the code under test catches it.
struct SimulatedKill {};

// File operations that can pretend a rename crosses a volume, fail or spoil
// chosen steps of a copy move, or stop everything at the n-th step as a
// killed process would: from then on every step throws SimulatedKill and
// changes nothing, so no clean-up reaches the disk either.
class ScriptedMoveOperations final : public MoveFileOperations {
 public:
  void rename(const QString& from, const QString& to) const override {
    step([&] {
      if (beforeRename) beforeRename(from, to);
      // The two volumes are the folders of the projects: a rename within
      // one folder stays on its volume.
      if (crossDevice && QFileInfo(from).absolutePath() != QFileInfo(to).absolutePath()) {
        throw FileSystemException(FileSystemErrorKind::CrossDevice, QStringLiteral("Cannot rename"), from,
                                  QStringLiteral("Invalid cross-device link"));
      }
      MoveFileOperations::rename(from, to);
    });
  }
  void copyFile(const QString& from, const QString& to) const override {
    step([&] {
      if (duringCopy && copies == 0) duringCopy();
      if (++copies == failOnCopy) {
        throw FileSystemException(FileSystemErrorKind::NoSpace, QStringLiteral("Cannot write file"), to,
                                  QStringLiteral("No space left on device"));
      }
      MoveFileOperations::copyFile(from, to);
      if (!truncate.isEmpty() && to.endsWith(truncate)) QFile(to).resize(2);
      if (!spoil.isEmpty() && to.endsWith(spoil)) {
        QFile file(to);
        file.open(QIODevice::ReadWrite);
        file.write("X");
      }
    });
  }
  void removeTree(const QString& path) const override {
    if (!killRemovingUnder.isEmpty() && path.startsWith(killRemovingUnder)) dead = true;
    step([&] {
      if (!failRemoveUnder.isEmpty() && path.startsWith(failRemoveUnder)) {
        throw FileSystemException(FileSystemErrorKind::Busy, QStringLiteral("Cannot delete file"), path,
                                  QStringLiteral("Device or resource busy"));
      }
      MoveFileOperations::removeTree(path);
    });
  }
  void writeFile(const QString& path, const QByteArray& data) const override {
    step([&] { MoveFileOperations::writeFile(path, data); });
  }
  void syncFolder(const QString& path) const override {
    step([&] {
      if (beforeSync) beforeSync(path);
      MoveFileOperations::syncFolder(path);
    });
  }

  // Back to a process that runs every step.
  void revive() {
    killBefore = 0;
    killAfter = 0;
    killRemovingUnder.clear();
    steps = 0;
    dead = false;
  }

  bool crossDevice = false;
  int failOnCopy = 0;  // 1-based; 0 never
  QString truncate;    // a copy whose path ends so keeps two bytes
  QString spoil;       // a copy whose path ends so gets its first byte changed
  QString failRemoveUnder;
  QString killRemovingUnder;  // the process dies when it would remove this or anything below
  std::function<void()> duringCopy;  // runs on the worker before the first copy
  std::function<void(const QString& from, const QString& to)> beforeRename;
  std::function<void(const QString& folder)> beforeSync;
  int killBefore = 0;                // 1-based step that never happens; 0 never
  int killAfter = 0;                 // 1-based step after which the process dies
  mutable std::atomic<int> copies{0};
  mutable std::atomic<int> steps{0};
  mutable std::atomic<bool> dead{false};

 private:
  template <typename Action>
  void step(Action action) const {
    if (dead) throw SimulatedKill{};
    const int number = ++steps;
    if (number == killBefore) {
      dead = true;
      throw SimulatedKill{};
    }
    action();
    if (number == killAfter) {
      dead = true;
      throw SimulatedKill{};
    }
  }
};

// Members are public: the table-driven cases reach them from lambdas.
class MoveTest : public ::testing::Test {
 public:
  QString at(const QString& relative) const { return m_dir.path() + "/" + relative; }
  QString root() const { return at("root"); }
  QString elsewhere() const { return at("elsewhere"); }
  QString source(const QString& id = "p1") const { return root() + "/" + id + ".zelkproject"; }
  QString target(const QString& id = "p1") const { return elsewhere() + "/" + id + ".zelkproject"; }

  // A package of four files and one empty folder; 21 bytes besides the
  // manifest.
  static void makePackage(const QString& folder, const QString& id) {
    writeTextFile(folder + "/manifest/project.json", manifestText(id));
    writeTextFile(folder + "/database/project.db", "database-bytes");
    writeTextFile(folder + "/assets/images/a.png", "12345");
    writeTextFile(folder + "/.hidden", "hi");
    QDir().mkpath(folder + "/cache");
  }
  static void expectWholePackageAt(const QString& folder) {
    EXPECT_EQ(readTextFile(folder + "/database/project.db"), "database-bytes");
    EXPECT_EQ(readTextFile(folder + "/assets/images/a.png"), "12345");
    EXPECT_EQ(readTextFile(folder + "/.hidden"), "hi");
    EXPECT_TRUE(QFileInfo(folder + "/cache").isDir());
  }
  static QByteArray manifestText(const QString& id) {
    return QStringLiteral(R"({"format":"zelkproject","schemaVersion":16,"projectId":"%1","name":"Atlas",)"
                          R"("description":"d","createdAt":"2024-01-01T00:00:00.000Z",)"
                          R"("updatedAt":"2024-01-01T00:00:00.000Z","application":{"version":"1.2.0-rc.1"},)"
                          R"("database":{"file":"database/project.db"},"projectVersion":"0.3.0","tags":["x"]})")
        .arg(id)
        .toUtf8();
  }
  static qint64 packageBytes(const QString& id) { return manifestText(id).size() + 14 + 5 + 2; }

  ProjectModel model(const QString& id, const QString& folder) const {
    return ProjectModel({.id = id,
                         .name = "Atlas",
                         .description = "d",
                         .createdAt = DateTime::utcFromFields(2024, 1, 1),
                         .updatedAt = DateTime::utcFromFields(2024, 1, 1),
                         .lastOpenedAt = DateTime::utcFromFields(2024, 1, 1),
                         .localPath = folder,
                         .version = "0.3.0",
                         .thumbnailPath = std::nullopt,
                         .tags = {"x"}});
  }
  void addRegistered(const QString& id = "p1") {
    makePackage(source(id), id);
    blockingWait(m_registry.upsert(model(id, source(id))));
  }
  std::vector<ProjectModel> load() { return blockingWait(m_registry.load()); }
  QString pathOf(const QString& id) {
    for (const ProjectModel& entry : load()) {
      if (entry.id() == id) return entry.localPath();
    }
    return {};
  }
  // The marker a move from `from` to `to` writes at the fake clock's time.
  QByteArray markerText(const QString& from, const QString& to, const QString& id = "p1") const {
    return QStringLiteral("{\n  \"projectId\": \"%1\",\n  \"source\": \"%2\",\n  \"destination\": \"%3\",\n"
                          "  \"writtenAt\": \"2024-01-02T03:04:05.000Z\"\n}")
        .arg(id, from, to)
        .toUtf8();
  }
  static QString markerIn(const QString& folder) { return folder + "/move-pending.marker"; }
  // The move records beside the registry, cut ones included.
  QStringList records() const { return QDir(root()).entryList({"projects.json.move-*"}, QDir::Files); }
  QString relocate(ProjectRelocationService& service, const QString& id = "p1") {
    return blockingWait(service.relocateProject(elsewhere(), id));
  }

  QTemporaryDir m_dir;
  FakeClock m_clock;
  FakeDriveSpaceReader m_space;
  ScriptedMoveOperations m_operations;
  ProjectMoveService m_mover{m_space, m_clock, m_operations};
  ProjectRegistryService m_registry{ProjectPaths::withRoot(at("root")), m_clock, m_operations};
  ProjectRelocationService m_relocation{m_registry, m_mover};
};

}  // namespace zelk::testing
