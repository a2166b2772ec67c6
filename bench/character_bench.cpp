// Characters at the sizes a long saga reaches: listing 10,000 of them
// (target under 50 ms), deleting one with 50 modes of 9 loadout entries and
// 200 references from a database holding 100,000 relations (target under
// 200 ms for the rows), and deleting one whose folder holds 1 GB while the
// UI thread ticks every 5 ms (target: no gap over 100 ms).
// ZELK_BENCH_CHARACTER_FOLDER_MB shrinks the folder for a quick run.
//
// What scripts/bench-check reads:
// bench-check: BM_ListTenThousandCharacters list_ms < 50
// bench-check: BM_DeleteCharacterRows delete_rows_ms < 200
// bench-check: BM_DeleteCharacterWithLargeFolder longest_ui_gap_ms <= 100
#include "bench_support.h"
#include "core/async/launch.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "features/character/data/character_repository.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::seconds;

// The recursion counts i from 1 to 10000, giving the ids c-00001 to c-10000. The row count and
// 'project-1' are tied to BM_ListTenThousandCharacters, which opens its repository on that project
// and expects exactly 10,000 characters back.
const char* const kTenThousandCharacters =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
    "INSERT INTO characters (asset_id, project_id, display_name, alias, biography, age, height_cm) "
    "SELECT printf('c-%05d', i), 'project-1', printf('Character %05d', i), 'Alias', "
    "'Grew up by the harbour of chapter ' || (i % 40), 20 + i % 50, 150.0 + i % 40 FROM n;";

// 7 and 20000 share no factor, so the 100,000 rows spread evenly: each id from a-00000 to a-19999
// is five times a source and five times a target. Row 20003, for example, links a-00003 to
// a-00021, as 140021 % 20000 is 21. No row here names 'doomed'.
const char* const kRelations =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
    "INSERT INTO asset_relations (id, project_id, source_asset_id, target_asset_id, relation_type) "
    "SELECT printf('r-%06d', i), 'project-1', printf('a-%05d', i % 20000), printf('a-%05d', (i * 7) % 20000), "
    "'ally' FROM n;";

// The doomed character's rows: 50 modes of 9 loadout entries, 200
// references, and relations both ways.
void addDoomedCharacter(zelk::ProjectDatabase& database) {
  // One transaction makes the whole set a single commit. The ids are the same on each call, so a
  // loop has to delete the character before it adds it again.
  database.transaction([&] {
    database.execute(QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                                    "VALUES ('doomed', 'project-1', 'Doomed', 'character', 0, 0)"));
    database.execute(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) "
                                    "VALUES ('doomed', 'project-1', 'Doomed')"));
    database.execute(QStringLiteral(
        "WITH RECURSIVE m(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM m WHERE i < 50) "
        "INSERT INTO character_modes (id, project_id, character_id, name, created_at, updated_at) "
        "SELECT printf('mode-%02d', i), 'project-1', 'doomed', printf('Mode %d', i), 0, 0 FROM m"));
    // Integer division deals the 450 entries out nine to a mode: i = 10 gives mode-02 and slot-1,
    // and the last, i = 449, gives mode-50 and slot-8. A different number of modes above needs a
    // different limit here.
    database.execute(QStringLiteral(
        "WITH RECURSIVE e(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM e WHERE i < 449) "
        "INSERT INTO character_loadout_entries (id, mode_id, asset_id, slot) "
        "SELECT printf('entry-%03d', i), printf('mode-%02d', i / 9 + 1), printf('a-%05d', i), "
        "printf('slot-%d', i % 9) FROM e"));
    // Rows only: this function creates no file at these paths.
    database.execute(QStringLiteral(
        "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 200) "
        "INSERT INTO character_references (id, character_id, type, file_path) "
        "SELECT printf('ref-%03d', i), 'doomed', 'pose', printf('/refs/%03d.png', i) FROM r"));
    database.execute(QStringLiteral("INSERT INTO asset_relations (id, project_id, source_asset_id, target_asset_id, "
                                    "relation_type) VALUES ('d-out', 'project-1', 'doomed', 'a-00001', 'ally'), "
                                    "('d-in', 'project-1', 'a-00002', 'doomed', 'ally')"));
  });
}

void BM_ListTenThousandCharacters(benchmark::State& state) {
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(kTenThousandCharacters)) {
    state.SkipWithError("the rows were not made");
    return;
  }
  zelk::CharacterRepository repository(*fixture.database, QStringLiteral("project-1"), fixture.folder.path(),
                                       zelk::SystemClock::instance());
  // A first call outside the sum keeps one-time costs of the first read out of the average.
  repository.getCharacters();
  double total = 0;
  for (auto _ : state) {
    std::size_t listed = 0;
    total += seconds([&] { listed = repository.getCharacters().size(); });
    // A listing that misses rows would look fast, so a wrong count fails the benchmark instead of
    // reporting a time.
    if (listed != 10000) {
      state.SkipWithError("the listing came back short");
      return;
    }
  }
  // The mean of the passes in milliseconds: 0.8 s summed over 20 passes is reported as 40.
  state.counters["list_ms"] = total * 1000 / static_cast<double>(state.iterations());
}

void BM_DeleteCharacterRows(benchmark::State& state) {
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(kRelations)) {
    state.SkipWithError("the rows were not made");
    return;
  }
  zelk::CharacterRepository repository(*fixture.database, QStringLiteral("project-1"), fixture.folder.path(),
                                       zelk::SystemClock::instance());
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The rows have to be put back before each deletion. The counter is built from `total` alone,
    // which this step never enters; the pause keeps it out of the library's own time as well.
    addDoomedCharacter(*fixture.database);
    state.ResumeTiming();
    total += seconds([&] { repository.deleteCharacterRows(QStringLiteral("doomed")); });
  }
  state.counters["delete_rows_ms"] = total * 1000 / static_cast<double>(state.iterations());
}

// The flag is raised only once the awaited deletion has finished, and it is what ends the event
// loop in BM_DeleteCharacterWithLargeFolder. Both pointers must stay valid until then.
QCoro::Task<void> deleteDoomed(zelk::CharacterRepository* repository, bool* done) {
  co_await repository->deleteCharacter(QStringLiteral("doomed"));
  *done = true;
}

// Writes whole files of 4 MB, so the total rounds up to a multiple of four: 1024 makes 256 files,
// while 10 makes three files with 12 MB. Zero makes the folders and no file.
bool fillFolder(const QString& folder, qint64 megabytes) {
  if (!QDir().mkpath(folder + QStringLiteral("/references/poses"))) return false;
  const QByteArray block(1024 * 1024, 'p');
  for (qint64 file = 0; file * 4 < megabytes; ++file) {
    QFile out(folder + QStringLiteral("/references/poses/pose-%1.png").arg(file));
    if (!out.open(QIODevice::WriteOnly)) return false;
    for (int i = 0; i < 4; ++i) {
      if (out.write(block) != block.size()) return false;
    }
    // On the disk before the deletion is timed, as a folder made long before
    // is: the writeback of a gigabyte just written would hold up the
    // deletion's commit, measuring this setup instead of the deletion.
    if (!out.flush() || ::fsync(out.handle()) != 0) return false;
  }
  return true;
}

void BM_DeleteCharacterWithLargeFolder(benchmark::State& state) {
  application();
  // Text that is not a number reads as 0, which leaves the folder without files.
  const qint64 megabytes = qEnvironmentVariableIsSet("ZELK_BENCH_CHARACTER_FOLDER_MB")
                               ? qEnvironmentVariableIntValue("ZELK_BENCH_CHARACTER_FOLDER_MB")
                               : 1024;
  zelk::bench::FilledProjectDatabase fixture;
  if (!fixture.make(kRelations)) {
    state.SkipWithError("the rows were not made");
    return;
  }
  const QString packageRoot = fixture.folder.path();
  zelk::CharacterRepository repository(*fixture.database, QStringLiteral("project-1"), packageRoot,
                                       zelk::SystemClock::instance());
  qint64 longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    addDoomedCharacter(*fixture.database);
    // The folder lies under the root handed to the repository and is named by the character's id.
    if (!fillFolder(packageRoot + QStringLiteral("/assets/characters/doomed"), megabytes)) {
      state.SkipWithError("the folder was not filled");
      return;
    }
    state.ResumeTiming();
    bool done = false;
    QElapsedTimer sinceTick;
    QTimer ticks;
    // restart() returns the milliseconds since the last tick and begins the next count in one
    // step. A free thread gives gaps near 5; one held for 80 ms gives 80 or slightly more.
    QObject::connect(&ticks, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    sinceTick.start();
    ticks.start(5);
    // A QCoro task starts running at the call, so what the deletion does on this thread before it
    // first suspends already counts as a gap. That is why both the stopwatch and the timer are
    // started first.
    zelk::async::launch(deleteDoomed(&repository, &done));
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // No tick has closed the stretch since the last one, so a stall lasting right up to the end of
    // the deletion would be missed without this.
    longest = std::max(longest, sinceTick.elapsed());
  }
  state.counters["folder_mb"] = static_cast<double>(megabytes);
  state.counters["longest_ui_gap_ms"] = static_cast<double>(longest);
}

}  // namespace

BENCHMARK(BM_ListTenThousandCharacters)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DeleteCharacterRows)->Unit(benchmark::kMillisecond)->Iterations(10);
// A single pass, so the counter is the widest gap of one deletion and the folder is written once.
BENCHMARK(BM_DeleteCharacterWithLargeFolder)->Unit(benchmark::kMillisecond)->Iterations(1);
