// Creating a new project database through our code against the sqlite3 shell
// running the same schema text (every table, the indexes, the version and the
// "schemaVersion" row) in one transaction, into files in the same folder, in
// the same run. The counter `ratio_vs_sqlite3_shell` is our time divided by
// the shell's (its process start included); the target is at most 1.5.
//
// What scripts/bench-check reads:
// bench-check: BM_CreateProjectDatabase ratio_vs_sqlite3_shell <= 1.5
#include "bench_support.h"
#include "database/project/project_database.h"
#include "database/project/tables/table_registry.h"
#include "database/sql/table_spec.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>

namespace {

using zelk::bench::runSqliteShell;
using zelk::bench::seconds;

QByteArray schemaText() {
  QByteArray text = "BEGIN;\n";
  for (const zelk::sql::TableSpec* table : zelk::db::registeredTables()) text += QByteArray(table->createSql) + '\n';
  for (const char* statement : zelk::db::createIndexStatements()) text += QByteArray(statement) + '\n';
  text += "PRAGMA user_version = 62;\n"
          "INSERT INTO project_metadata (key, value) VALUES ('schemaVersion', '62');\n"
          "COMMIT;\n";
  return text;
}

void BM_CreateProjectDatabase(benchmark::State& state) {
  QTemporaryDir folder;
  const QByteArray script = schemaText();
  double ours = 0;
  double shell = 0;
  int run = 0;
  for (auto _ : state) {
    const QString ourPath = folder.filePath(QStringLiteral("ours-%1/project.db").arg(run));
    const QString shellPath = folder.filePath(QStringLiteral("shell-%1.db").arg(run));
    ++run;
    ours += seconds([&] { zelk::createProjectDatabase(ourPath); });
    state.PauseTiming();
    bool shellOk = false;
    shell += seconds([&] { shellOk = runSqliteShell(shellPath, script); });
    if (!shellOk || zelk::readProjectDatabaseSchemaVersion(ourPath) != 62 ||
        zelk::readProjectDatabaseSchemaVersion(shellPath) != 62) {
      state.SkipWithError("a database was not created");
      return;
    }
    state.ResumeTiming();
  }
  state.counters["ours_ms"] = ours * 1000 / static_cast<double>(state.iterations());
  state.counters["sqlite3_shell_ms"] = shell * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio_vs_sqlite3_shell"] = ours / shell;
}

}  // namespace

BENCHMARK(BM_CreateProjectDatabase)->Unit(benchmark::kMillisecond)->Iterations(30);
