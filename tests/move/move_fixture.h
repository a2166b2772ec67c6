#pragma once
#include "core/errors.h"
#include "core/persistence/move_file_operations.h"
#include "core/persistence/project_move_service.h"
#include "core/persistence/project_paths.h"
#include "core/persistence/project_registry_service.h"
#include "core/persistence/project_relocation_service.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"
#include "support/fake_drive_space_reader.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <gtest/gtest.h>

namespace zelk::testing {

// File operations that can pretend a rename crosses a volume and fail or
// spoil chosen steps of a copy move.
class ScriptedMoveOperations final : public MoveFileOperations {
 public:
  void rename(const QString& from, const QString& to) const override {
    if (crossDevice && !from.endsWith(ProjectMoveService::kStagingSuffix)) {
      throw FileSystemException(FileSystemErrorKind::CrossDevice, QStringLiteral("Cannot rename"), from,
                                QStringLiteral("Invalid cross-device link"));
    }
    MoveFileOperations::rename(from, to);
  }
  void copyFile(const QString& from, const QString& to) const override {
    if (++copies == failOnCopy) {
      throw FileSystemException(FileSystemErrorKind::NoSpace, QStringLiteral("Cannot write file"), to,
                                QStringLiteral("No space left on device"));
    }
    MoveFileOperations::copyFile(from, to);
    if (!truncate.isEmpty() && to.endsWith(truncate)) {
      QFile file(to);
      file.resize(2);
    }
  }
  void removeTree(const QString& path) const override {
    if (!failRemoveUnder.isEmpty() && path.startsWith(failRemoveUnder)) {
      throw FileSystemException(FileSystemErrorKind::Busy, QStringLiteral("Cannot delete file"), path,
                                QStringLiteral("Device or resource busy"));
    }
    MoveFileOperations::removeTree(path);
  }

  bool crossDevice = false;
  int failOnCopy = 0;  // 1-based; 0 never
  QString truncate;    // a copy whose path ends so keeps two bytes
  QString failRemoveUnder;
  mutable std::atomic<int> copies{0};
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
  QString relocate(ProjectRelocationService& service, const QString& id = "p1") {
    return blockingWait(service.relocateProject(elsewhere(), id));
  }

  QTemporaryDir m_dir;
  FakeClock m_clock;
  FakeDriveSpaceReader m_space;
  ScriptedMoveOperations m_operations;
  ProjectMoveService m_mover{m_space, m_clock, m_operations};
  ProjectRegistryService m_registry{ProjectPaths::withRoot(at("root")), m_clock};
  ProjectRelocationService m_relocation{m_registry, m_mover};
};

}  // namespace zelk::testing
