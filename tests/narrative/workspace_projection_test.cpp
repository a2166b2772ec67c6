// The novel workspace folder namespace, the projection cache with its
// shared and dropped loads, and the reader over it.
#include "narrative/narrative_fixture.h"

#include "features/novel_workspaces/application/authorized_workspace_projection_reader.h"
#include "features/novel_workspaces/application/workspace_file_namespace.h"
#include "features/novel_workspaces/application/workspace_projection_cache.h"

namespace zelk::testing {
namespace {

// The accepted cases run from 1 to 128 characters, starting with an ASCII letter or digit, with
// hyphen and underscore allowed after that. The refused ones include a trailing newline, which a
// pattern ending in a plain dollar sign can let through, and a Cyrillic letter that looks like a
// Latin A.
TEST(WorkspaceFileNamespaceTest, AcceptsOnlySafeIdentifiers) {
  const struct {
    QString identifier;
    bool valid;
  } cases[] = {
      {"novel-1", true},       {"A", true},        {"9_x", true},   {QString(128, 'a'), true},
      {"", false},             {"-abc", false},    {"_abc", false}, {QString(129, 'a'), false},
      {"a.b", false},          {"a/b", false},     {"a\\b", false}, {"a b", false},
      {"caf\u00e9", false},    {"abc\n", false},   {"\u0410bc", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WorkspaceFileNamespace::isValidWorkspaceIdentifier(c.identifier), c.valid) << c.identifier.toStdString();
  }
}

TEST(WorkspaceFileNamespaceTest, NovelFoldersLieInsideTheOpenPackageWhateverItsName) {
  // A package folder not named after its id.
  const WorkspaceFileNamespace names(ProjectPackage("p-1", "/data/My Saga"));
  // The root follows the package's folder, My Saga, and the id p-1 appears nowhere in it.
  EXPECT_EQ(names.novelRoot(), "/data/My Saga/workspaces/novels");
  EXPECT_EQ(names.novelDirectory("novel-1"), "/data/My Saga/workspaces/novels/novel-1");
  std::optional<QString> folder;
  // The slash would add a folder level, so the name is refused before a path is returned; the
  // assignment never runs and folder stays empty.
  EXPECT_EQ(failureOf<ArgumentError>([&] { folder = names.novelDirectory("a/b"); }),
            "Invalid argument (novelWorkspaceId): must be a safe workspace identifier: \"a/b\"");
  EXPECT_FALSE(folder);
}

NovelCharacterLink projectionLink(const QString& id, const QString& novel) {
  const DateTime t = DateTime::utcFromFields(2026, 1, 1);
  return NovelCharacterLink(id, novel, "c-" + id, "c-" + id, LinkMode::reference, "Character", "visible", t, t);
}

// A loader whose loads finish when the test says so.
struct ControlledLoader {
  // One entry for each load in call order, so pending[0] is the first load whatever novel it was
  // for. A test ends a load by completing its entry.
  std::vector<std::pair<QString, Completer<std::vector<NovelCharacterLink>>>> pending;
  int calls = 0;

  // Takes the future by value so the coroutine frame owns its copy and doesn't refer to the
  // temporary passed in, which is gone once the call returns.
  static QCoro::Task<std::vector<NovelCharacterLink>> await(SharedFuture<std::vector<NovelCharacterLink>> future) {
    co_return co_await future;
  }
  WorkspaceProjectionCache::Loader loader() {
    // Captures this, so the ControlledLoader must stay in place and outlive the use of the cache;
    // the tests declare it before the cache for that reason.
    return [this](QString novel) {
      ++calls;
      pending.emplace_back(novel, Completer<std::vector<NovelCharacterLink>>());
      return await(pending.back().second.future());
    };
  }
};

// Turns a shared future into a task that blockingWait can run; several of these can wait on one
// future.
QCoro::Task<WorkspaceProjection> awaitProjection(SharedFuture<WorkspaceProjection> future) {
  co_return co_await future;
}

TEST(WorkspaceProjectionCacheTest, CallersShareOneLoadUntilInvalidatedOrCleared) {
  ControlledLoader loads;
  WorkspaceProjectionCache cache(loads.loader());
  const SharedFuture<WorkspaceProjection> first = cache.forNovel("n1");
  const SharedFuture<WorkspaceProjection> second = cache.forNovel("n1");
  // The second call came while the first load was still open and joined it, so the loader ran
  // once.
  EXPECT_EQ(loads.calls, 1);
  EXPECT_TRUE(first.isSameAs(second));
  EXPECT_FALSE(first.isCompleted());
  loads.pending[0].second.complete({projectionLink("l1", "n1"), projectionLink("l2", "n1")});
  const WorkspaceProjection a = blockingWait(awaitProjection(first));
  const WorkspaceProjection b = blockingWait(awaitProjection(second));
  EXPECT_EQ(a.novelWorkspaceId(), "n1");
  ASSERT_EQ(a.links().size(), 2u);
  // The same address, not just equal contents: both waiters read one list held by the shared
  // result.
  EXPECT_EQ(&a.links(), &b.links());
  EXPECT_TRUE(cache.forNovel("n1").isSameAs(first));

  // Dropping a novel that was never loaded does nothing; dropping n1 makes the next request start
  // load 2.
  cache.invalidate("absent");
  cache.invalidate("n1");
  EXPECT_FALSE(cache.forNovel("n1").isSameAs(first));
  EXPECT_EQ(loads.calls, 2);
  // Load 3 is n2. The clear drops both novels, so asking again for n1 and n2 makes loads 4 and 5.
  cache.forNovel("n2");
  cache.clear();
  cache.forNovel("n1");
  cache.forNovel("n2");
  EXPECT_EQ(loads.calls, 5);
  // Ends the loads still open so no coroutine is left suspended when the test finishes. The first
  // is already complete and is skipped, since each completer is completed once.
  for (auto& [novel, completer] : loads.pending) {
    if (!completer.isCompleted()) completer.complete({});
  }
  drainEvents();
}

TEST(WorkspaceProjectionCacheTest, AFailedLoadIsSharedByItsWaitersAndThenForgotten) {
  ControlledLoader loads;
  WorkspaceProjectionCache cache(loads.loader());
  const SharedFuture<WorkspaceProjection> first = cache.forNovel("n1");
  const SharedFuture<WorkspaceProjection> second = cache.forNovel("n1");
  loads.pending[0].second.completeError(std::make_exception_ptr(StateError("database is locked")));
  EXPECT_EQ(failureOf<StateError>([&] { blockingWait(awaitProjection(first)); }), "database is locked");
  EXPECT_EQ(failureOf<StateError>([&] { blockingWait(awaitProjection(second)); }), "database is locked");

  // The failure wasn't kept as an entry, so this request starts a second load instead of handing
  // back the old error.
  const SharedFuture<WorkspaceProjection> retry = cache.forNovel("n1");
  EXPECT_FALSE(retry.isSameAs(first));
  EXPECT_EQ(loads.calls, 2);
  loads.pending[1].second.complete({projectionLink("l1", "n1")});
  EXPECT_EQ(blockingWait(awaitProjection(retry)).links().size(), 1u);
  // The success stays.
  EXPECT_TRUE(cache.forNovel("n1").isSameAs(retry));
}

// Load 0 belongs to the dropped entry and load 1 to its replacement. When load 0 fails late, its
// cleanup must remove only its own entry; removing by novel id alone would drop the fresh one, and
// the next request would start a third load.
TEST(WorkspaceProjectionCacheTest, AFailureAfterAnInvalidateLeavesTheNewerEntry) {
  ControlledLoader loads;
  WorkspaceProjectionCache cache(loads.loader());
  const SharedFuture<WorkspaceProjection> stale = cache.forNovel("n1");
  cache.invalidate("n1");
  const SharedFuture<WorkspaceProjection> fresh = cache.forNovel("n1");
  loads.pending[0].second.completeError(std::make_exception_ptr(StateError("gone")));
  // Lets the failure's cleanup run before the cache is asked again; without it the check could
  // pass too early.
  drainEvents();
  EXPECT_TRUE(cache.forNovel("n1").isSameAs(fresh));
  loads.pending[1].second.complete({});
  drainEvents();
}

TEST(WorkspaceProjectionCacheTest, TheReaderGivesAListOfItsOwn) {
  ControlledLoader loads;
  WorkspaceProjectionCache cache(loads.loader());
  const AuthorizedWorkspaceProjectionReader reader(cache, WorkspaceAccess{}, WorkspacePermissionPolicy{});
  const SharedFuture<WorkspaceProjection> cached = cache.forNovel("n1");
  loads.pending[0].second.complete({projectionLink("l1", "n1"), projectionLink("l2", "n1")});
  WorkspaceProjection read = blockingWait(reader.forNovel("n1"));
  const WorkspaceProjection fromCache = blockingWait(awaitProjection(cached));
  EXPECT_EQ(read.links(), fromCache.links());
  // Equal contents at a different address: the reader copies the list, so a caller that changes
  // its projection leaves the cached one as it was. The single load shows that the reader went
  // through the same cache.
  EXPECT_NE(&read.links(), &fromCache.links());
  EXPECT_EQ(loads.calls, 1);
  // An empty novel is an empty projection, and a failure passes through.
  QCoro::Task<WorkspaceProjection> empty = reader.forNovel("n2");
  // The entry exists before the task is awaited, because calling the reader already ran it as far
  // as the open load.
  loads.pending[1].second.complete({});
  EXPECT_TRUE(blockingWait(std::move(empty)).links().empty());
  QCoro::Task<WorkspaceProjection> failing = reader.forNovel("n3");
  loads.pending[2].second.completeError(std::make_exception_ptr(StateError("no table")));
  EXPECT_EQ(failureOf<StateError>([&] { blockingWait(std::move(failing)); }), "no table");
}

}  // namespace
}  // namespace zelk::testing
