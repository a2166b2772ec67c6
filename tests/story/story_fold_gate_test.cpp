// The story's writes made from the window's thread, begun while the fold's
// write that begins the log's next round holds the owner's gate (as it does
// while the round's header reaches a slow disk): each waits as a coroutine,
// the thread goes on, and the write lands once the fold's write has ended.
#include "features/story/application/create_story_service.h"
#include "features/story/application/create_timeline_service.h"
#include "features/story/data/story_repository_impl.h"
#include "story/story_fixture.h"
#include "support/async/blocking_wait.h"
#include "support/fold_write_hold.h"

#include <functional>
#include <memory>

namespace zelk::testing {
namespace {

// Declared ahead because the two types need each other: the fixture names GatedWrite as its
// parameter, and GatedWrite's function takes the fixture.
struct GatedWrite;

class StoryFoldGateTest : public StoryDatabaseTest, public ::testing::WithParamInterface<GatedWrite> {
 protected:
  void SetUp() override {
    StoryDatabaseTest::SetUp();
    addStory(QStringLiteral("s1"), QStringLiteral("Senja"));
    addChapter(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Satu"));
    addScene(QStringLiteral("sc1"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("Pagi"));
    addBeat(QStringLiteral("b1"), QStringLiteral("sc1"), QStringLiteral("Kabut"), 0);
    addBeat(QStringLiteral("b2"), QStringLiteral("sc1"), QStringLiteral("Hujan"), 1);
    // The order matters: the snapshot is taken between the two saves, so it holds "Draf awal"
    // while the draft row has moved on to "Draf kedua". A restore therefore changes a value that
    // can be read.
    repository->saveSceneDraft(QStringLiteral("sc1"), QStringLiteral("Draf awal"));
    snapshotId = repository->captureSceneDraftSnapshot(QStringLiteral("sc1"), QStringLiteral("pertama"));
    repository->saveSceneDraft(QStringLiteral("sc1"), QStringLiteral("Draf kedua"));
  }

 public:
  // Public, because the lambdas in kWrites are not members of the fixture and reach the database,
  // services and snapshot id from outside.
  ProjectDatabase& db() { return database; }
  std::shared_ptr<StoryRepositoryImpl> repository = std::make_shared<StoryRepositoryImpl>(database, kProject, clock);
  CreateStoryService creation{clock};
  CreateTimelineService timelines{database, clock};
  QString snapshotId;
};

// A write as its screen makes it, and the stored value that shows it landed.
struct GatedWrite {
  const char* name;
  // The lambdas capture nothing and take the fixture as a parameter: a coroutine keeps its
  // parameters in its frame, while captures would stay in the lambda object.
  std::function<QCoro::Task<void>(StoryFoldGateTest&)> write;
  QString stored;  // SQL of one value
  // Expected twice: before the hold begins, and again while the write waits.
  QString before;
  QString after;
};

// Lets GoogleTest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const GatedWrite& write) { return out << write.name; }

const GatedWrite kWrites[] = {
    {"a snapshot recorded",
     [](StoryFoldGateTest& t) -> QCoro::Task<void> {
       co_await t.repository->recordSceneDraftSnapshot(QStringLiteral("sc1"), QStringLiteral("kedua"));
     },
     "SELECT group_concat(label, ',') FROM (SELECT label FROM scene_draft_snapshots ORDER BY rowid)", "pertama",
     "pertama,kedua"},
    {"a snapshot restored",
     [](StoryFoldGateTest& t) -> QCoro::Task<void> {
       co_await t.repository->putBackSceneDraftSnapshot(QStringLiteral("sc1"), t.snapshotId);
     },
     "SELECT content FROM scene_beats WHERE id = 'sc1_draft'", "Draf kedua", "Draf awal"},
    {"a retention limit set",
     [](StoryFoldGateTest& t) -> QCoro::Task<void> {
       // No limit is stored at first, so the value before is the "<null>" that text gives for a
       // missing row.
       co_await t.repository->storeDraftSnapshotRetention(QStringLiteral("sc1"), 3);
     },
     "SELECT value FROM project_metadata WHERE key = 'draft_retention:sc1'", "<null>", "3"},
    {"a chapter added",
     [](StoryFoldGateTest& t) -> QCoro::Task<void> {
       co_await t.creation.createChapterGated(t.db(), QStringLiteral("s1"), 2, QStringLiteral("Dua"));
     },
     "SELECT group_concat(title, ',') FROM story_chapters", "Satu", "Satu,Dua"},
    {"a scene added",
     [](StoryFoldGateTest& t) -> QCoro::Task<void> {
       co_await t.creation.createSceneGated(t.db(), QStringLiteral("s1"), QStringLiteral("c1"), 2,
                                            QStringLiteral("Siang"));
     },
     "SELECT group_concat(title, ',') FROM story_scenes", "Pagi", "Pagi,Siang"},
    {"a beat added",
     [](StoryFoldGateTest& t) -> QCoro::Task<void> {
       co_await t.creation.addBeatGated(t.db(), QStringLiteral("sc1"), QStringLiteral("Angin"));
     },
     "SELECT count(*) FROM scene_beats WHERE content = 'Angin'", "0", "1"},
    {"a beat deleted",
     [](StoryFoldGateTest& t) -> QCoro::Task<void> {
       co_await t.creation.deleteBeatGated(t.db(), QStringLiteral("b1"));
     },
     "SELECT count(*) FROM scene_beats WHERE id = 'b1'", "1", "0"},
    {"the beats reordered",
     [](StoryFoldGateTest& t) -> QCoro::Task<void> {
       // A local of the coroutine lives in its frame, so the list is still there when the
       // suspended call goes on. The query below keeps to action beats, since the draft is a row
       // of the same table.
       QStringList order;
       order << QStringLiteral("b2") << QStringLiteral("b1");
       co_await t.creation.reorderBeatsGated(t.db(), order);
     },
     "SELECT group_concat(id, ',') FROM (SELECT id FROM scene_beats WHERE beat_type = 'action' ORDER BY sort_order)",
     "b1,b2", "b2,b1"},
    {"the scene's timeline made",
     [](StoryFoldGateTest& t) -> QCoro::Task<void> {
       co_await t.timelines.ensureTimelineForScene(QStringLiteral("p1"), QStringLiteral("sc1"));
     },
     "SELECT count(*) FROM timeline_tracks", "0", "11"},
};

TEST_P(StoryFoldGateTest, AWriteBesideAHeldFoldWriteWaitsWithoutHoldingTheThreadAndLandsAfterIt) {
  const GatedWrite& c = GetParam();
  ASSERT_EQ(text(c.stored), c.before);
  FoldWriteHold hold(database);
  // A QCoro task starts at once, so this call runs the write up to its first real wait and then
  // returns here with the hold still on.
  QCoro::Task<void> write = c.write(*this);
  EXPECT_TRUE(hold.holding()) << "the write held the window's thread until the fold's write ended";
  EXPECT_EQ(text(c.stored), c.before);
  // Released before the wait, since the write cannot finish while the gate is held.
  hold.release();
  // An exception inside the coroutine comes out only here, when its task is waited for.
  EXPECT_NO_THROW(blockingWait(std::move(write)));
  EXPECT_EQ(text(c.stored), c.after);
}

INSTANTIATE_TEST_SUITE_P(StoryWrites, StoryFoldGateTest, ::testing::ValuesIn(kWrites));

}  // namespace
}  // namespace zelk::testing
