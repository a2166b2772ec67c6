// Opening a project session whose database holds 100,000 command-history
// rows against opening an empty project, on real packages, in the same run.
// The rows are of the app's own command types in the form the app writes
// them (renames, relations created and deleted, timeline clips moved; a
// relation's payload and undo payload name their operation and its time).
// Two registrations: the app's own (`registerAppCommandTypes`), which
// rebuilds every row, and one that registers every stored command type
// with a command that only keeps its payload. A third case opens, with the
// app's registrations, a history whose 20,000 "relation.delete" rows their
// factory rejects; they are made applied again before every open, as the
// first open marks them abandoned. The counter `ratio_vs_empty_project` is
// the open with history divided by the empty open, each begun after a sync
// of the file system; the target is at most 2 for all three.
// `one_commit_ms` is one single-row write committed on the history's
// database, outside a session: what marking rows abandoned adds to an open
// besides reading them. `rows_abandoned_by_open` counts the rows the opens
// rejected: none of the long history, which the app reads; of the damaged
// one, those the open reached.
//
// What scripts/bench-check reads:
// bench-check: BM_SessionOpenAppRegistrations ratio_vs_empty_project <= 2
// bench-check: BM_SessionOpenEveryStoredTypeRegistered ratio_vs_empty_project <= 2
// bench-check: BM_SessionOpenDamagedHistoryRows ratio_vs_empty_project <= 2
#include "app/bootstrap/app_command_types.h"
#include "bench_support.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/sql/result_row.h"
#include "database/sql/sql_value.h"
#include "project_store/commands/app_command.h"
#include "project_store/commands/command_history.h"
#include "project_store/commands/command_type_registry.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_session_manager.h"
#include "project_store/project_package/project_package_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace {

using zelk::bench::runSqliteShell;
using zelk::bench::application;
using zelk::bench::seconds;

const QStringList kStoredTypes = {QStringLiteral("character.rename"), QStringLiteral("relation.delete"),
                                  QStringLiteral("timeline.clip.move"), QStringLiteral("relation.create")};

// Applied commands of four types, every 50th abandoned, the newest three
// undone; rows of a second project in between. Each payload is what its
// command writes: relation rows carry the whole relation, a rename the
// character and both names, a clip move the clip and its times.
const char* const kHistory =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000), "
    "r(i, relation) AS (SELECT i, '\"relation\":{\"id\":\"r-' || i || '\",\"projectId\":\"%1\",\"sourceAssetId\":\"a-' || "
    "(i % 300) || '\",\"targetAssetId\":\"b-' || (i % 300) || '\",\"type\":\"uses\",\"createdAt\":\"' || "
    "strftime('%Y-%m-%dT%H:%M:%fZ', 1700000000 + i, 'unixepoch') || '\"}}' FROM n) "
    "INSERT INTO command_history_entries (id, project_id, command_type, label, payload, undo_payload, sequence, "
    "status) "
    "SELECT 'cmd-' || i, CASE WHEN i % 97 = 0 THEN 'other-project' ELSE '%1' END, "
    "CASE i % 4 WHEN 0 THEN 'character.rename' WHEN 1 THEN 'relation.delete' WHEN 2 THEN 'timeline.clip.move' "
    "ELSE 'relation.create' END, 'Edit', "
    "CASE i % 4 WHEN 0 THEN "
    "'{\"characterId\":\"c-' || (i % 300) || '\",\"oldName\":\"Aria\",\"newName\":\"Aria ' || i || '\"}' "
    "WHEN 2 THEN "
    "'{\"clipId\":\"clip-' || (i % 300) || '\",\"oldStartSeconds\":' || (i % 60) || '.0,\"newStartSeconds\":' || "
    "(i % 60 + 2) || '.0,\"durationSeconds\":4.0}' "
    "WHEN 1 THEN '{\"operation\":\"delete\",' || relation ELSE '{\"operation\":\"create\",' || relation END, "
    "CASE i % 4 WHEN 0 THEN '{\"characterId\":\"c-' || (i % 300) || '\",\"name\":\"Aria\"}' "
    "WHEN 2 THEN '{\"clipId\":\"clip-' || (i % 300) || '\",\"startSeconds\":' || (i % 60) || "
    "'.0,\"durationSeconds\":4.0}' "
    "WHEN 1 THEN '{\"operation\":\"create\",' || relation ELSE '{\"operation\":\"delete\",' || relation END, i, "
    "CASE WHEN i > 99997 THEN 'undone' WHEN i % 50 = 0 THEN 'abandoned' ELSE 'applied' END FROM r; "
    "INSERT INTO project_metadata (key, value) VALUES ('mutationSequence', '100003');";

// 20,000 "relation.delete" rows whose payload is no relation.
const char* const kDamagedHistory =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
    "INSERT INTO command_history_entries (id, project_id, command_type, label, payload, undo_payload, sequence, "
    "status) "
    "SELECT 'cmd-' || i, '%1', 'relation.delete', 'Delete relation', "
    "'{\"characterId\":\"c-' || (i % 300) || '\",\"from\":\"Aria\",\"to\":\"Aria ' || i || '\"}', "
    "'{\"name\":\"Aria\"}', i, 'applied' FROM n; "
    "INSERT INTO project_metadata (key, value) VALUES ('mutationSequence', '20000');";

const char* const kDamageAgain = "UPDATE command_history_entries SET status = 'applied';";

class StoredCommand final : public zelk::BaseCommand {
 public:
  explicit StoredCommand(const zelk::CommandHistoryRecord& record)
      : BaseCommand(record.id, record.projectId, record.label), m_type(record.commandType), m_payload(record.payload) {}
  QString commandType() const override { return m_type; }
  zelk::Json payload() const override { return m_payload; }
  zelk::Json undoPayload() const override { return zelk::Json::object(); }
  QCoro::Task<void> execute() override { co_return; }
  QCoro::Task<void> undo() override { co_return; }

 private:
  QString m_type;
  zelk::Json m_payload;
};

void registerEveryStoredType(zelk::CommandTypeRegistry& registry, const zelk::ProjectSessionScope&) {
  for (const QString& type : kStoredTypes) {
    registry.registerType(type, [](const zelk::CommandHistoryRecord& record) {
      return std::make_shared<StoredCommand>(record);
    });
  }
}

template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T>* value, std::exception_ptr* error, QEventLoop* loop) {
  try {
    value->emplace(co_await task);
  } catch (...) {
    *error = std::current_exception();
  }
  loop->quit();
}

QCoro::Task<void> captureVoid(QCoro::Task<void> task, bool* done, std::exception_ptr* error, QEventLoop* loop) {
  try {
    co_await task;
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}

template <typename T>
T wait(QCoro::Task<T> task) {
  QEventLoop loop;
  std::optional<T> value;
  std::exception_ptr error;
  QCoro::Task<void> captured = capture(std::move(task), &value, &error, &loop);
  if (!value && !error) loop.exec();
  if (error) std::rethrow_exception(error);
  return std::move(*value);
}

void wait(QCoro::Task<void> task) {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr error;
  QCoro::Task<void> captured = captureVoid(std::move(task), &done, &error, &loop);
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
}

// `beforeEachOpen`, when given, runs on the history's database before each
// of its opens, outside the time measured.
void runOpen(benchmark::State& state, zelk::CommandTypeRegistrar registrar, const char* history,
             const char* beforeEachOpen = nullptr) {
  application();
  QTemporaryDir root;
  const zelk::ProjectPackageService packages(root.filePath(QStringLiteral("Projects")), zelk::SystemClock::instance());
  const zelk::ProjectPackage empty = wait(packages.create(QStringLiteral("Empty"), QStringLiteral("Empty")));
  const zelk::ProjectPackage historyPackage =
      wait(packages.create(QStringLiteral("History"), QStringLiteral("History")));
  if (!runSqliteShell(historyPackage.databaseFile(), QString::fromLatin1(history).arg(historyPackage.projectId()).toUtf8())) {
    state.SkipWithError("the history was not written");
    return;
  }
  const auto abandonedRows = [&] {
    const std::unique_ptr<zelk::ProjectDatabase> database =
        zelk::ProjectDatabaseService().open(historyPackage.databaseFile());
    const std::vector<zelk::sql::ResultRow> rows = database->query(
        QStringLiteral(R"(SELECT COUNT(*) FROM "command_history_entries" WHERE "status" = 'abandoned')"));
    return static_cast<double>(zelk::sql::toInteger(rows.front().at(0)));
  };
  const double abandonedBefore = abandonedRows();
  zelk::ProjectSessionManager::Setup setup;
  setup.databaseService = std::make_shared<zelk::ProjectDatabaseService>();
  setup.registerCommandTypes = std::move(registrar);
  zelk::ProjectSessionManager manager(setup);

  std::size_t undoDepth = 0;
  std::size_t redoDepth = 0;
  bool prepared = true;
  const auto openAndClose = [&](const zelk::ProjectPackage& package, double& total) {
    if (package == historyPackage && beforeEachOpen != nullptr) {
      prepared = prepared && runSqliteShell(historyPackage.databaseFile(), QByteArray(beforeEachOpen));
    }
    // Neither open pays for write-back that the preparation or the other
    // open's close left behind: the open's own commit waits for the disk.
    ::sync();
    std::shared_ptr<zelk::ProjectSession> session;
    total += seconds([&] { session = wait(manager.open(package)); });
    if (package == historyPackage) {
      undoDepth = session->mutationRuntime().history().undoCommands().size();
      redoDepth = session->mutationRuntime().history().redoCommands().size();
    }
    wait(session->close());
  };
  double withHistory = 0;
  double emptyOpen = 0;
  // Both files warm before the first measured open.
  double warmUp = 0;
  openAndClose(empty, warmUp);
  openAndClose(historyPackage, warmUp);
  for (auto _ : state) {
    openAndClose(historyPackage, withHistory);
    state.PauseTiming();
    openAndClose(empty, emptyOpen);
    state.ResumeTiming();
  }
  if (!prepared) state.SkipWithError("the history could not be damaged again");
  double commits = 0;
  {
    const std::unique_ptr<zelk::ProjectDatabase> database =
        zelk::ProjectDatabaseService().open(historyPackage.databaseFile());
    for (int run = 0; run < 10; ++run) {
      commits += seconds([&] {
        database->execute(QStringLiteral("INSERT OR REPLACE INTO project_metadata (key, value) VALUES ('bench', ?)"),
                          {QString::number(run)});
      });
    }
  }
  state.counters["one_commit_ms"] = commits * 1000 / 10;
  state.counters["rows_abandoned_by_open"] = abandonedRows() - abandonedBefore;
  state.counters["undo_stack"] = static_cast<double>(undoDepth);
  state.counters["redo_stack"] = static_cast<double>(redoDepth);
  state.counters["history_open_ms"] = withHistory * 1000 / static_cast<double>(state.iterations());
  state.counters["empty_open_ms"] = emptyOpen * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio_vs_empty_project"] = withHistory / emptyOpen;
}

void BM_SessionOpenAppRegistrations(benchmark::State& state) {
  runOpen(state, zelk::registerAppCommandTypes, kHistory);
}

void BM_SessionOpenEveryStoredTypeRegistered(benchmark::State& state) {
  runOpen(state, registerEveryStoredType, kHistory);
}

void BM_SessionOpenDamagedHistoryRows(benchmark::State& state) {
  runOpen(state, zelk::registerAppCommandTypes, kDamagedHistory, kDamageAgain);
}

}  // namespace

BENCHMARK(BM_SessionOpenAppRegistrations)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SessionOpenEveryStoredTypeRegistered)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SessionOpenDamagedHistoryRows)->Unit(benchmark::kMillisecond)->Iterations(30);
