// The story workspace's tools. Ranking the lore menu on a keystroke over a
// catalogue of 10,000 entities: at most 2 ms (`ranking_ms`). Listing 200
// snapshots of 500 KB each: at most 2x listing 200 empty ones
// (`empty_list_ms` and `ratio`, measured in the same run). The list selects
// no texts, but "label" and "created_at" follow "content" in the row, so
// SQLite walks each text's overflow pages to reach them.
//
// What scripts/bench-check reads:
// bench-check: BM_LoreMenuRankingOf10000Entities ranking_ms <= 2
// bench-check: BM_SnapshotListOf200Times500KB ratio <= 2
#include "bench_support.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "features/bible/domain/lore_catalog_index.h"
#include "features/bible/domain/lore_link_syntax.h"
#include "features/story/data/story_repository_impl.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using zelk::bench::application;
using zelk::bench::seconds;

void BM_LoreMenuRankingOf10000Entities(benchmark::State& state) {
  application();
  std::vector<zelk::LoreEntityRef> catalog;
  catalog.reserve(10000);
  const QStringList words{"Arven", "Keep", "Varn", "Hollow", "Salt", "Road", "Tower", "Ember", "Ash", "Marsh"};
  for (int i = 0; i < 10000; ++i) {
    const QString name = words[i % 10] + QLatin1Char(' ') + words[(i / 10) % 10] + QStringLiteral("  ") +
                         QString::number(i);
    catalog.push_back({QString::number(i), name, QStringLiteral("faction"), QString()});
  }
  const zelk::LoreCatalogIndex index(catalog);
  // What a writer types letter by letter after "[[".
  const QStringList keystrokes{"a", "ar", "arv", "arve", "arven", "arven ", "arven k", "arven ke"};
  for (auto _ : state) {
    for (const QString& query : keystrokes) {
      benchmark::DoNotOptimize(index.suggest(query, zelk::LoreLinkSuggester::kMaxResults));
      benchmark::DoNotOptimize(index.exactMatchOf(query));
    }
  }
  double worstMs = 0;
  for (const QString& query : keystrokes) {
    worstMs = std::max(worstMs, 1000.0 * seconds([&] {
                                  benchmark::DoNotOptimize(index.suggest(query, zelk::LoreLinkSuggester::kMaxResults));
                                  benchmark::DoNotOptimize(index.exactMatchOf(query));
                                }));
  }
  state.counters["ranking_ms"] = worstMs;
}

struct SnapshotFixture {
  QTemporaryDir dir;
  zelk::ProjectDatabase database{dir.path() + QStringLiteral("/project.db")};
  zelk::StoryRepositoryImpl repository{database, QStringLiteral("p1"), zelk::SystemClock::instance()};

  SnapshotFixture(const QString& scene, int count, int bytes) {
    database.execute(QStringLiteral("WITH RECURSIVE n(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM n "
                                    "WHERE value < ?3) "
                                    "INSERT INTO scene_draft_snapshots (id, scene_id, project_id, kind, content, "
                                    "label, created_at) SELECT 'snap-' || value, ?1, 'p1', 'manual', ?2, "
                                    "'v' || value, value FROM n"),
                     {scene, QString(bytes, QLatin1Char('x')), count});
  }
};

void BM_SnapshotListOf200Times500KB(benchmark::State& state) {
  application();
  SnapshotFixture full(QStringLiteral("sc1"), 200, 500 * 1024);
  SnapshotFixture empty(QStringLiteral("sc1"), 200, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(full.repository.listSceneDraftSnapshots(QStringLiteral("sc1")));
  }
  double emptyMs = 0;
  double fullMs = 0;
  for (int run = 0; run < 5; ++run) {
    emptyMs += 1000.0 * seconds([&] {
      benchmark::DoNotOptimize(empty.repository.listSceneDraftSnapshots(QStringLiteral("sc1")));
    });
    fullMs += 1000.0 * seconds([&] {
      benchmark::DoNotOptimize(full.repository.listSceneDraftSnapshots(QStringLiteral("sc1")));
    });
  }
  state.counters["empty_list_ms"] = emptyMs / 5;
  state.counters["ratio"] = fullMs / emptyMs;
}

}  // namespace

BENCHMARK(BM_LoreMenuRankingOf10000Entities)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotListOf200Times500KB)->Unit(benchmark::kMillisecond);
