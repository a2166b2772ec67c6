/*
 * Gives session tests a fixture whose Setup wires a real database service to a fake clock, timers,
 * process probe and workspace services. A test makes a package, passes the result of setup() to a
 * session manager, then steers the run through the public counters and flags. The Setup holds raw
 * pointers into the fixture and a lambda that captures it, so a manager built from it must be gone
 * before the fixture is. A note command stored in the history is rebuilt through the factory
 * registered under the same type string that the command reports.
 */
#pragma once
// Real packages made by the package service in a temporary projects root,
// and a session manager over fakes for time and processes.
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/project/tables/project_metadata.h"
#include "project_store/commands/app_command.h"
#include "project_store/commands/command_type_registry.h"
#include "project_store/persistence/project_session_manager.h"
#include "project_store/project_package/project_package_service.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/fake_clock.h"
#include "support/fake_process_probe.h"
#include "support/temp_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk::testing {

// Writes "note" into project_metadata; enough to give a session a history.
class NoteCommand final : public BaseCommand {
 public:
  NoteCommand(ProjectDatabase& database, QString id, QString projectId, QString value)
      : BaseCommand(std::move(id), std::move(projectId), QStringLiteral("Note")),
        m_database(database),
        m_value(std::move(value)) {}
  QString commandType() const override { return QStringLiteral("test.note"); }
  Json payload() const override { return Json{{"value", toStd(m_value)}}; }
  // Empty because undo() needs nothing stored: it writes a null string whatever was there before.
  // After notes "a" and "b", undoing the second leaves no text, not "a".
  Json undoPayload() const override { return Json::object(); }
  QCoro::Task<void> execute() override { return write(m_value); }
  QCoro::Task<void> undo() override { return write(QString()); }

 private:
  // Takes the value by copy, so the coroutine frame owns its text. The insert is a plain call that
  // has returned before co_return.
  QCoro::Task<void> write(QString value) {
    m_database.insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(QStringLiteral("note"), value));
    co_return;
  }
  ProjectDatabase& m_database;
  QString m_value;
};

// Counts projection-cache clears and can fail the next ones.
class FakeWorkspaceServices final : public ProjectWorkspaceServices {
 public:
  explicit FakeWorkspaceServices(int* clears, int* failures) : m_clears(clears), m_failures(failures) {}
  void clearProjectionCache() override {
    // Counted before the throw, so failed clears are in the tally too. With failures at 2, three
    // calls throw, throw and succeed, leaving clears at 3 and failures at 0.
    ++*m_clears;
    if (*m_failures > 0) {
      --*m_failures;
      throw StateError(QStringLiteral("cache clear failed"));
    }
  }

 private:
  int* m_clears;
  int* m_failures;
};

// The counters live here and the fake services get pointers to them, so the tallies outlast the
// services a session owns.
class SessionStoreTest : public ::testing::Test {
 protected:
  // This process holds the locks it takes, and it is alive.
  SessionStoreTest() : m_service(root(), m_clock) { m_probe.setAlive(QCoreApplication::applicationPid()); }

  QString root() const { return m_root.path() + "/Projects"; }
  ProjectPackage createPackage() { return blockingWait(m_service.create(QStringLiteral("About"), QStringLiteral("Saga"))); }

  ProjectSessionManager::Setup setup() {
    ProjectSessionManager::Setup s;
    s.databaseService = std::make_shared<ProjectDatabaseService>();
    s.registerCommandTypes = [](CommandTypeRegistry& registry, const ProjectSessionScope& scope) {
      // The factory stored in the registry captures the database's address, not the scope, so it
      // doesn't depend on the scope argument after this call returns.
      ProjectDatabase* database = &scope.database;
      registry.registerType(QStringLiteral("test.note"), [database](const CommandHistoryRecord& record) {
        const Json& value = record.payload.at("value");
        // A payload whose value is a number, for example, fails here while the record is being
        // decoded, before a command exists.
        if (!value.is_string()) throw FormatException(QStringLiteral("value must be text"));
        return std::make_shared<NoteCommand>(*database, record.id, record.projectId,
                                             toQString(value.get<std::string>()));
      });
    };
    s.createWorkspaceServices = [this](const ProjectSessionScope&) -> std::unique_ptr<ProjectWorkspaceServices> {
      // Read when the factory runs, not when setup() does, so a test can flip the flag between two
      // opens with the same Setup.
      if (failWorkspaceFactory) throw StateError(QStringLiteral("workspace services failed"));
      return std::make_unique<FakeWorkspaceServices>(&cacheClears, &cacheClearFailures);
    };
    s.processProbe = &m_probe;
    s.clock = &m_clock;
    s.timers = &m_timers;
    return s;
  }

  static bool exists(const QString& path) { return QFileInfo::exists(path); }
  static QStringList entries(const QString& folder) {
    // Hidden is needed for names that start with a dot to be listed; without it such leftovers
    // would go unnoticed.
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
  }
  // Nothing of an open left behind in the package.
  static void expectNoLocks(const ProjectPackage& package) {
    EXPECT_FALSE(exists(package.sessionFile()));
    EXPECT_FALSE(exists(package.lockFile()));
  }

  int cacheClears = 0;
  int cacheClearFailures = 0;
  bool failWorkspaceFactory = false;

  // Members are built in this order: root() and the clock are used to construct m_service, so both
  // must stay declared above it.
  QTemporaryDir m_root;
  FakeClock m_clock;
  FakeProcessProbe m_probe;
  FakeTimerSource m_timers;
  ProjectPackageService m_service;
};

}  // namespace zelk::testing
