// The story and timeline objects: the order of every list read (sort order,
// and the draft snapshots oldest first with insertion order breaking ties of
// the stored second), the snapshot writes, and the one clip write.
#include "database/project/daos/story_dao.h"
#include "database/project/daos/timeline_dao.h"

#include "core/errors.h"
#include "dao_fixture.h"

namespace zelk {
namespace {

using db::SceneDraftSnapshotsCompanion;
using testing::DaoTest;
using testing::idsOf;

// Binds both DAOs to the one database the base fixture supplies, so rows put in by seed() or by a
// DAO are visible to either DAO and to the raw queries run through shell().
class StoryDaoTest : public DaoTest {
 protected:
  StoryDao& stories() { return database().storyDao(); }
  TimelineDao& timelines() { return database().timelineDao(); }

  // Varies only id, scene and time. The other columns are the same in each snapshot, so a
  // difference in list order can come only from the time, the id or the order of the calls.
  void snapshot(const QString& id, const QString& scene, std::int64_t microseconds) {
    stories().insertSceneDraftSnapshot(SceneDraftSnapshotsCompanion::insert(
        id, scene, QStringLiteral("p1"), QStringLiteral("autosave"), QStringLiteral("text"), QStringLiteral("label"),
        DateTime::fromMicrosecondsSinceEpoch(microseconds, true)));
  }
};

// The ids run against the expected order on purpose: sorting by id would give x, y, z and plain
// insertion order z, y, x, while the second followed by insertion order gives y, x, z.
TEST_F(StoryDaoTest, SnapshotsComeOldestFirstAndInInsertionOrderWithinOneStoredSecond) {
  snapshot(QStringLiteral("z-late"), QStringLiteral("s1"), 200'000'000);
  // Both store second 100: the fraction is dropped, so rowid decides.
  snapshot(QStringLiteral("y-first"), QStringLiteral("s1"), 100'900'000);
  // At 100.1 s this is earlier than y-first at 100.9 s but is inserted after it. A comparison of
  // full microseconds would list it first; with both cut to second 100 it stays behind y-first.
  snapshot(QStringLiteral("x-second"), QStringLiteral("s1"), 100'100'000);
  // The oldest snapshot of all, at 50 s, so it would head the list of s1 if the read did not
  // filter by scene.
  snapshot(QStringLiteral("a-other-scene"), QStringLiteral("s2"), 50'000'000);

  EXPECT_EQ(idsOf(stories().getSceneDraftSnapshots(QStringLiteral("s1"))),
            QStringList({"y-first", "x-second", "z-late"}));
  EXPECT_EQ(idsOf(stories().getSceneDraftSnapshots(QStringLiteral("s2"))), QStringList({"a-other-scene"}));
  EXPECT_TRUE(stories().getSceneDraftSnapshots(QStringLiteral("s3")).empty());

  // The result counts rows really removed, not ids passed in: three ids, one of them unknown, give
  // 2.
  EXPECT_EQ(stories().deleteSceneDraftSnapshotByIds({"y-first", "z-late", "missing"}), 2);
  // An empty id list must match no row; the query below would show it if this call had removed the
  // remaining two.
  EXPECT_EQ(stories().deleteSceneDraftSnapshotByIds({}), 0);
  EXPECT_EQ(shell(QStringLiteral("SELECT id FROM scene_draft_snapshots ORDER BY id")),
            QStringLiteral("a-other-scene\nx-second\n"));
}

// Each list table also holds a row of another owner with sort order 0, which would come first in
// the result if the owner filter were lost.
TEST_F(StoryDaoTest, HierarchyListsFollowSortOrderWithinTheirOwner) {
  // Rows go in against their sort order, so an unordered read would show.
  seed(QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('st1', 'p1', 'Saga')"));
  // Story st2 has no row in stories, so this test relies on the database accepting children whose
  // parent is absent.
  seed(
      QStringLiteral("INSERT INTO story_arcs (id, story_id, title, sort_order) VALUES "
                     "('arc2', 'st1', 'B', 2), ('arc1', 'st1', 'A', 1), ('arcX', 'st2', 'X', 0)"));
  seed(
      QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number, sort_order) VALUES "
                     "('ch2', 'st1', 'Two', 2, 2), ('ch1', 'st1', 'One', 1, 1), ('chX', 'st2', 'X', 1, 0)"));
  // Scene numbers restart in each chapter: sc-a1 and sc-c2 are both 1 and sc-b1 is 2. Ordering the
  // whole story by scene_number would put sc-c2 ahead of sc-b1; sort_order 1, 2, 3 keeps it last.
  seed(
      QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, sort_order, "
                     "created_at, updated_at) VALUES "
                     "('sc-c2', 'st1', 'ch2', 'c', 1, 3, 0, 0), ('sc-b1', 'st1', 'ch1', 'b', 2, 2, 0, 0), "
                     "('sc-a1', 'st1', 'ch1', 'a', 1, 1, 0, 0), ('sc-x', 'st2', 'chX', 'x', 1, 0, 0, 0)"));
  seed(
      QStringLiteral("INSERT INTO scene_beats (id, scene_id, content, sort_order) VALUES "
                     "('beat2', 'sc-a1', 'b', 2), ('beat1', 'sc-a1', 'a', 1), ('beatX', 'sc-b1', 'x', 0)"));
  // castX names the same character as cast1, so only the scene tells them apart.
  seed(
      QStringLiteral("INSERT INTO scene_characters (id, scene_id, character_id, sort_order) VALUES "
                     "('cast2', 'sc-a1', 'c2', 2), ('cast1', 'sc-a1', 'c1', 1), ('castX', 'sc-b1', 'c1', 0)"));
  seed(QStringLiteral("INSERT INTO scene_environment_contexts (scene_id, environment_id) VALUES ('sc-a1', 'e1')"));

  // The reads all run while this array is being built, before the first comparison, so a read that
  // throws ends the test without any case being checked.
  const struct {
    const char* read;
    QStringList ids;
    QStringList expected;
  } cases[] = {
      {"arcs", idsOf(stories().getArcs(QStringLiteral("st1"))), {"arc1", "arc2"}},
      {"chapters", idsOf(stories().getChapters(QStringLiteral("st1"))), {"ch1", "ch2"}},
      {"scenes of the story", idsOf(stories().getScenes(QStringLiteral("st1"))), {"sc-a1", "sc-b1", "sc-c2"}},
      {"scenes of chapter 1", idsOf(stories().getScenesByChapter(QStringLiteral("ch1"))), {"sc-a1", "sc-b1"}},
      {"scenes of chapter 2", idsOf(stories().getScenesByChapter(QStringLiteral("ch2"))), {"sc-c2"}},
      {"beats", idsOf(stories().getSceneBeats(QStringLiteral("sc-a1"))), {"beat1", "beat2"}},
      {"cast", idsOf(stories().getSceneCharacters(QStringLiteral("sc-a1"))), {"cast1", "cast2"}},
  };
  for (const auto& c : cases) {
    // The cases share one EXPECT line, so the trace is what names the failing read.
    SCOPED_TRACE(c.read);
    EXPECT_EQ(c.ids, c.expected);
  }

  EXPECT_EQ(stories().getStory(QStringLiteral("st1"))->title(), QStringLiteral("Saga"));
  // Arcs, chapters and scenes refer to st2, yet without its own row the story reads as empty.
  EXPECT_EQ(stories().getStory(QStringLiteral("st2")), std::nullopt);
  EXPECT_EQ(stories().getScene(QStringLiteral("sc-b1"))->chapterId(), QStringLiteral("ch1"));
  EXPECT_EQ(stories().getScene(QStringLiteral("missing")), std::nullopt);
  EXPECT_EQ(stories().getSceneEnvironment(QStringLiteral("sc-a1"))->environmentId(), QStringLiteral("e1"));
  // The scene exists but has no environment row, which is an empty result and not an error.
  EXPECT_EQ(stories().getSceneEnvironment(QStringLiteral("sc-b1")), std::nullopt);
}

TEST_F(StoryDaoTest, TimelineReadsAndTheClipWriteThatChangesOnlyStartAndDuration) {
  // Scene sc1 has one timeline and sc2 has two, which with an unknown scene covers the three
  // outcomes of getTimelineForScene: a row, nothing, or a StateError.
  seed(
      QStringLiteral("INSERT INTO timelines (id, project_id, scene_id, duration_seconds, created_at, updated_at) "
                     "VALUES ('tl1', 'p1', 'sc1', 60, 0, 0), ('tl2', 'p1', 'sc2', 30, 0, 0), "
                     "('tl3', 'p1', 'sc2', 30, 0, 0)"));
  seed(
      QStringLiteral("INSERT INTO timeline_tracks (id, timeline_id, track_type, name, sort_order) VALUES "
                     "('tr2', 'tl1', 'audio', 'Music', 2), ('tr1', 'tl1', 'video', 'Main', 1), "
                     "('trX', 'tl2', 'video', 'Other', 0)"));
  seed(
      QStringLiteral("INSERT INTO timeline_clips (id, timeline_id, track_id, clip_type, label, start_seconds, "
                     "duration_seconds, payload, sort_order) VALUES "
                     "('clip2', 'tl1', 'tr1', 'shot', 'Second', 5, 5, '{\"k\":2}', 2), "
                     "('clip1', 'tl1', 'tr1', 'shot', 'First', 0, 5, '{\"k\":1}', 1)"));

  EXPECT_EQ(idsOf(timelines().getTracks(QStringLiteral("tl1"))), QStringList({"tr1", "tr2"}));
  EXPECT_EQ(idsOf(timelines().getClips(QStringLiteral("tl1"))), QStringList({"clip1", "clip2"}));
  EXPECT_EQ(timelines().getTimeline(QStringLiteral("tl2"))->sceneId(), QStringLiteral("sc2"));
  EXPECT_EQ(timelines().getTimeline(QStringLiteral("missing")), std::nullopt);
  EXPECT_EQ(timelines().getTimelineForScene(QStringLiteral("sc1"))->id(), QStringLiteral("tl1"));
  EXPECT_EQ(timelines().getTimelineForScene(QStringLiteral("no-timeline")), std::nullopt);
  // Two timelines for one scene: no guess at which one is meant.
  EXPECT_THROW(timelines().getTimelineForScene(QStringLiteral("sc2")), StateError);

  // Both values differ from the seeded 5 and 5 and from each other, so a skipped or swapped column
  // would show. They are exact in binary, which keeps the text comparison below stable.
  timelines().updateClip(QStringLiteral("clip2"), 7.25, 2.5);
  // An unknown id is neither an error nor an insert: the dump below still has two rows.
  timelines().updateClip(QStringLiteral("missing"), 1, 1);
  // Reads back each seeded column, so a write that touched the payload, label or order, or the
  // other clip, would fail here.
  EXPECT_EQ(shell(QStringLiteral("SELECT id, timeline_id, track_id, clip_type, label, start_seconds, "
                                 "duration_seconds, payload, sort_order FROM timeline_clips ORDER BY id")),
            QStringLiteral("clip1|tl1|tr1|shot|First|0.0|5.0|{\"k\":1}|1\n"
                           "clip2|tl1|tr1|shot|Second|7.25|2.5|{\"k\":2}|2\n"));
}

}  // namespace
}  // namespace zelk
