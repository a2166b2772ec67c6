// The story repository over a real project database: the story as a tree,
// the draft row, snapshots under their retention limit, the search and the
// character lines beside a scene.
#include "core/errors.h"
#include "features/story/data/story_repository_impl.h"
#include "story/story_fixture.h"
#include "support/async/blocking_wait.h"
#include "support/thrown.h"

namespace zelk::testing {
namespace {

class StoryRepositoryTest : public StoryDatabaseTest {
 protected:
  // Each call builds a new repository, so whatever one call sees of an earlier one went through
  // the database. Tests that need one object over several calls keep it in a variable.
  StoryRepositoryImpl repository() { return StoryRepositoryImpl(database, kProject, clock); }

  static QStringList sceneIds(const std::vector<StorySceneNode>& scenes) {
    QStringList ids;
    for (const StorySceneNode& scene : scenes) ids << scene.id;
    return ids;
  }
  // The type is added to the id so that the draft row can be told from the written beats.
  static QStringList beatIds(const StorySceneNode& scene) {
    QStringList ids;
    for (const db::SceneBeat& beat : scene.beats) ids << beat.id() + QLatin1Char(':') + beat.beatType();
    return ids;
  }
  // Gives "kind/label" in the order the repository lists them, for example "manual/m0".
  QStringList snapshots(const QString& scene) {
    QStringList kinds;
    for (const SceneDraftSnapshotInfo& info : repository().listSceneDraftSnapshots(scene)) {
      kinds << info.kind + QLatin1Char('/') + info.label;
    }
    return kinds;
  }
};

TEST_F(StoryRepositoryTest, BuildsTheTreeWithEmptyChaptersOrphanScenesAndTheDraftAmongTheBeats) {
  addStory(QStringLiteral("s1"), QStringLiteral("Saga"));
  // Written before c1 but with the higher sort order, so the tree must sort its chapters and not
  // take them as they were inserted.
  addChapter(QStringLiteral("c2"), QStringLiteral("s1"), QStringLiteral("Two"), 1);
  addChapter(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("One"), 0);
  addChapter(QStringLiteral("c3"), QStringLiteral("s1"), QStringLiteral("Empty"), 2);
  addScene(QStringLiteral("a"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("A"));
  addScene(QStringLiteral("b"), QStringLiteral("s1"), QStringLiteral("c2"), QStringLiteral("B"));
  // Its chapter "gone" has no row, so no chapter node can hold this scene.
  addScene(QStringLiteral("lost"), QStringLiteral("s1"), QStringLiteral("gone"), QStringLiteral("Lost"));
  addScene(QStringLiteral("c"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("C"));
  // Equal sort orders keep the order the rows were written in.
  addBeat(QStringLiteral("b2"), QStringLiteral("a"), QStringLiteral("second"), 1);
  addBeat(QStringLiteral("b1"), QStringLiteral("a"), QStringLiteral("first"), 0);
  addBeat(QStringLiteral("b0"), QStringLiteral("a"), QStringLiteral("also first"), 0);
  repository().saveSceneDraft(QStringLiteral("a"), QStringLiteral("draft"));
  exec(QStringLiteral("INSERT INTO scene_characters (id, scene_id, character_id) VALUES ('x', 'b', 'ch')"));
  exec(QStringLiteral("INSERT INTO scene_environment_contexts (scene_id, environment_id) VALUES ('b', 'env')"));

  const StoryHierarchy tree = repository().getStoryHierarchy(QStringLiteral("s1"));
  // addStory sets no status, so the last field, "draft", is what a row gets without one.
  EXPECT_EQ(tree.story, (StoryModel{"s1", "Saga", "s", "g", "draft"}));
  ASSERT_EQ(tree.chapters.size(), 3u);
  EXPECT_EQ(tree.chapters[0].id, QStringLiteral("c1"));
  EXPECT_EQ(sceneIds(tree.chapters[0].scenes), (QStringList{"a", "c"}));
  EXPECT_EQ(sceneIds(tree.chapters[1].scenes), (QStringList{"b"}));
  EXPECT_TRUE(tree.chapters[2].scenes.empty());
  // The flat list holds each scene of the story. All have sort order 0, so they come as written,
  // and "lost" is found here though it is missing under the chapters.
  EXPECT_EQ(sceneIds(tree.scenes), (QStringList{"a", "b", "lost", "c"}));
  // The draft was written last, yet it stands before b2: it shares order 0 with b1 and b0 and
  // follows them as the newest of the three, while b2 has order 1.
  EXPECT_EQ(beatIds(tree.scenes[0]), (QStringList{"b1:action", "b0:action", "a_draft:draft", "b2:action"}));
  ASSERT_EQ(tree.scenes[1].characters.size(), 1u);
  ASSERT_TRUE(tree.scenes[1].environment.has_value());
  EXPECT_EQ(tree.scenes[1].environment->environmentId(), QStringLiteral("env"));
  EXPECT_FALSE(tree.scenes[0].environment.has_value());

  // A scene read alone must list its beats in the same order as the scene in the tree, and an
  // unknown id gives an empty optional, not an exception.
  const std::optional<StorySceneNode> one = repository().getScene(QStringLiteral("a"));
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(beatIds(*one), beatIds(tree.scenes[0]));
  EXPECT_FALSE(repository().getScene(QStringLiteral("none")).has_value());
}

TEST_F(StoryRepositoryTest, AStoryOfAnotherProjectIsNotFound) {
  addStory(QStringLiteral("s1"), QStringLiteral("Saga"));
  addStory(QStringLiteral("s2"), QStringLiteral("Other"), QStringLiteral("p2"));
  EXPECT_EQ(repository().getStoryTitle(QStringLiteral("s1")), QStringLiteral("Saga"));
  EXPECT_EQ(repository().getStoryTitle(QStringLiteral("s2")), std::nullopt);
  // The title lookup answers with nullopt, but the tree throws. A story of another project and an
  // id that exists nowhere give the same message, so the caller cannot tell them apart.
  for (const QString& id : {QStringLiteral("s2"), QStringLiteral("none")}) {
    EXPECT_EQ(failureOf<StateError>([&] { repository().getStoryHierarchy(id); }), QStringLiteral("Story not found"));
  }
}

TEST_F(StoryRepositoryTest, SavingTheDraftTwiceKeepsOneRowWithItsSortOrder) {
  repository().saveSceneDraft(QStringLiteral("a"), QStringLiteral("one"));
  // Moves the row away from its first order, so the check below shows that a second save changes
  // the content and leaves the sort order, here 7, alone.
  exec(QStringLiteral("UPDATE scene_beats SET sort_order = 7"));
  repository().saveSceneDraft(QStringLiteral("a"), QStringLiteral("two"));
  // Has no WHERE on purpose: a second draft row would appear as another part after a comma.
  EXPECT_EQ(text(QStringLiteral("SELECT group_concat(id || '|' || beat_type || '|' || content || '|' || sort_order) "
                                "FROM scene_beats")),
            QStringLiteral("a_draft|draft|two|7"));
  EXPECT_EQ(repository().getSceneDraft(QStringLiteral("a")), QStringLiteral("two"));
  // A scene without a draft row gives nullopt, which differs from a draft that is an empty text.
  EXPECT_EQ(repository().getSceneDraft(QStringLiteral("b")), std::nullopt);
}

struct RetentionCase {
  const char* name;
  std::vector<const char*> before;  // kinds of the snapshots already there, oldest first
  // Kept as text, as the metadata table holds it, so a case can also store something that is no
  // number.
  const char* storedLimit;          // nullptr: no metadata row
  std::vector<const char*> after;   // labels left after one capture "new", oldest first
};

void PrintTo(const RetentionCase& c, std::ostream* out) { *out << c.name; }

class StoryRetentionTest : public StoryRepositoryTest, public ::testing::WithParamInterface<RetentionCase> {};

TEST_P(StoryRetentionTest, ACaptureKeepsItsOwnCopyAndPrunesOnlyOlderManualOnes) {
  const RetentionCase& c = GetParam();
  const QString scene = QStringLiteral("a");
  repository().saveSceneDraft(scene, QStringLiteral("text"));
  // Serves as id suffix, label suffix and creation time, so three manual rows become manual0,
  // manual1 and manual2, created at 0, 1 and 2.
  int n = 0;
  for (const char* kind : c.before) {
    // Written by SQL, since a case chooses the kind and age of each row, which a capture does not
    // let it do.
    exec(QStringLiteral("INSERT INTO scene_draft_snapshots (id, scene_id, project_id, kind, content, label, "
                        "created_at) VALUES (?, 'a', 'p1', ?, 'old', ?, ?)"),
         {QStringLiteral("old%1").arg(n), QString::fromLatin1(kind), QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(n),
          n});
    ++n;
  }
  // Also written by SQL: setDraftSnapshotRetention refuses a limit such as 0, yet a stored one
  // must still be read without harm to the snapshots.
  if (c.storedLimit != nullptr) {
    exec(QStringLiteral("INSERT INTO project_metadata (key, value) VALUES ('draft_retention:a', ?)"),
         {QString::fromLatin1(c.storedLimit)});
  }
  const QString id = repository().captureSceneDraftSnapshot(scene, QStringLiteral("new"));

  QStringList expected;
  for (const char* label : c.after) expected << QLatin1String(label);
  QStringList labels;
  for (const SceneDraftSnapshotInfo& info : repository().listSceneDraftSnapshots(scene)) labels << info.label;
  EXPECT_EQ(labels, expected);
  // The id handed back must name a row that is still there, so the prune did not take the new
  // capture itself.
  EXPECT_EQ(count(QStringLiteral("scene_draft_snapshots"), QStringLiteral("id = '%1'").arg(id)), 1);
}

// Three manual rows and the new one make four under a limit of 2, so manual0 and manual1 go.
// Backups fill places in the limit but are not removed: with two backups, manual1 and the new one,
// the count is also four, only manual1 goes, and three stay although the limit is 2. If backups
// did not count, manual1 would have stayed. A limit of zero, below zero or not a number prunes
// nothing, just like no limit at all.
INSTANTIATE_TEST_SUITE_P(
    Limits, StoryRetentionTest,
    ::testing::Values(RetentionCase{"ThreeManualUnderTwo", {"manual", "manual", "manual"}, "2", {"manual2", "new"}},
                      RetentionCase{"BackupsAloneAtTheLimit",
                                    {"restoreBackup", "manual", "restoreBackup"},
                                    "2",
                                    {"restoreBackup0", "restoreBackup2", "new"}},
                      RetentionCase{"Zero", {"manual", "manual"}, "0", {"manual0", "manual1", "new"}},
                      RetentionCase{"Negative", {"manual", "manual"}, "-3", {"manual0", "manual1", "new"}},
                      RetentionCase{"NotANumber", {"manual", "manual"}, "abc", {"manual0", "manual1", "new"}},
                      RetentionCase{"NoLimit", {"manual", "manual"}, nullptr, {"manual0", "manual1", "new"}}),
    [](const ::testing::TestParamInfo<RetentionCase>& info) { return std::string(info.param.name); });

TEST_F(StoryRepositoryTest, ALimitIsStoredAppliedAndRefusedWhenNotPositive) {
  repository().saveSceneDraft(QStringLiteral("a"), QStringLiteral("text"));
  StoryRepositoryImpl one = repository();
  for (int i = 0; i < 3; ++i) one.captureSceneDraftSnapshot(QStringLiteral("a"), QStringLiteral("m%1").arg(i));
  // The refusal must come before anything is stored, so the metadata table is checked for a
  // leftover row.
  EXPECT_EQ(failureOf<ArgumentError>([&] { one.setDraftSnapshotRetention(QStringLiteral("a"), 0); }),
            QStringLiteral("maxSnapshots must be positive"));
  EXPECT_EQ(count(QStringLiteral("project_metadata"), QStringLiteral("key LIKE 'draft_retention:%'")), 0);
  // Setting a limit prunes at once and does not wait for the next capture: of m0, m1 and m2 only
  // the newest is left.
  one.setDraftSnapshotRetention(QStringLiteral("a"), 1);
  EXPECT_EQ(text(QStringLiteral("SELECT value FROM project_metadata WHERE key = 'draft_retention:a'")), "1");
  EXPECT_EQ(snapshots(QStringLiteral("a")), QStringList{"manual/m2"});
  // A new repository reads the limit back.
  repository().captureSceneDraftSnapshot(QStringLiteral("a"), QStringLiteral("m3"));
  // The limit of 1 still holds, so m3 pushes out m2.
  EXPECT_EQ(snapshots(QStringLiteral("a")), QStringList{"manual/m3"});
}

// A capture and its prune, and a restore and its backup, are one commit:
// when the second half fails, the first is not kept either.
TEST_F(StoryRepositoryTest, ACaptureWithItsPruneAndARestoreWithItsBackupAreAllOrNothing) {
  repository().saveSceneDraft(QStringLiteral("a"), QStringLiteral("text"));
  StoryRepositoryImpl one = repository();
  one.captureSceneDraftSnapshot(QStringLiteral("a"), QStringLiteral("m0"));
  // With room for one, the next capture has to delete m0, which leads it into the trigger below.
  one.setDraftSnapshotRetention(QStringLiteral("a"), 1);
  // Lets the insert of m1 through and fails only the delete after it, so m1 can vanish only if
  // both are rolled back together.
  exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON scene_draft_snapshots "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_ANY_THROW(one.captureSceneDraftSnapshot(QStringLiteral("a"), QStringLiteral("m1")));
  EXPECT_EQ(snapshots(QStringLiteral("a")), QStringList{"manual/m0"});
  // Must go before the next part, which creates another trigger under the same name.
  exec(QStringLiteral("DROP TRIGGER refuse"));

  // Lets the backup be inserted but refuses the change of the draft. The draft row saved at the
  // top is needed here, as without it the restore would have nothing to update or back up.
  exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON scene_beats BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  const QString id = text(QStringLiteral("SELECT id FROM scene_draft_snapshots WHERE label = 'm0'"));
  EXPECT_ANY_THROW(one.restoreSceneDraftSnapshot(QStringLiteral("a"), id));
  EXPECT_EQ(snapshots(QStringLiteral("a")), QStringList{"manual/m0"}) << "no backup of a restore that failed";
}

TEST_F(StoryRepositoryTest, RestoreKeepsABackupOnlyOfAnExistingDraft) {
  const QString scene = QStringLiteral("a");
  // A capture needs a draft row; without one it throws and names the scene.
  EXPECT_EQ(failureOf<StateError>([&] { repository().captureSceneDraftSnapshot(scene, QStringLiteral("x")); }),
            QStringLiteral("no draft content for scene a"));
  // Puts a snapshot beside a scene that has no draft, a state that a capture cannot bring about.
  exec(QStringLiteral("INSERT INTO scene_draft_snapshots (id, scene_id, project_id, kind, content, label, created_at) "
                      "VALUES ('snap', 'a', 'p1', 'manual', 'kept text', 'l', 0)"));
  // No draft row yet: nothing to back up.
  EXPECT_EQ(repository().restoreSceneDraftSnapshot(scene, QStringLiteral("snap")), QStringLiteral("kept text"));
  // Still the one snapshot: the restore wrote the draft row but added no backup.
  EXPECT_EQ(snapshots(scene), QStringList{"manual/l"});
  EXPECT_EQ(repository().getSceneDraft(scene), QStringLiteral("kept text"));

  // Now there is text to lose, so the second restore first keeps "typed" as a snapshot of kind
  // restoreBackup.
  repository().saveSceneDraft(scene, QStringLiteral("typed"));
  repository().restoreSceneDraftSnapshot(scene, QStringLiteral("snap"));
  EXPECT_EQ(snapshots(scene), (QStringList{"manual/l", "restoreBackup/cadangan sebelum pulih"}));
  // The backup holds the text from before the restore, not the restored one.
  EXPECT_EQ(text(QStringLiteral("SELECT content FROM scene_draft_snapshots WHERE kind = 'restoreBackup'")), "typed");

  exec(QStringLiteral("DELETE FROM scene_draft_snapshots WHERE id = 'snap'"));
  EXPECT_EQ(failureOf<StateError>([&] { repository().restoreSceneDraftSnapshot(scene, QStringLiteral("snap")); }),
            QStringLiteral("snapshot snap tidak ditemukan di scene a (mungkin sudah dipangkas retensi)"));
  // Only the earlier backup is left, so the failed restore added no second one.
  EXPECT_EQ(count(QStringLiteral("scene_draft_snapshots")), 1);
}

TEST_F(StoryRepositoryTest, SearchCountsTitlesBeatsAndTheChapterOnItsFirstSceneOnly) {
  addStory(QStringLiteral("s1"), QStringLiteral("Saga"));
  addStory(QStringLiteral("s2"), QStringLiteral("Other project"), QStringLiteral("p2"));
  addChapter(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Arrival"));
  addChapter(QStringLiteral("c2"), QStringLiteral("s1"), QStringLiteral("Woods"));
  addScene(QStringLiteral("a"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("Dock"));
  addScene(QStringLiteral("b"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("Gate"));
  addScene(QStringLiteral("c"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("Hall"));
  addScene(QStringLiteral("d"), QStringLiteral("s1"), QStringLiteral("c2"), QStringLiteral("The Forest"));
  // This scene and its beat match "forest", but their story belongs to project p2, so they must
  // not turn up in the results.
  addScene(QStringLiteral("e"), QStringLiteral("s2"), QStringLiteral("x"), QStringLiteral("forest"));
  addBeat(QStringLiteral("d1"), QStringLiteral("d"), QStringLiteral("into the forest, the forest"));
  addBeat(QStringLiteral("d2"), QStringLiteral("d"), QStringLiteral("FOREST"), 0, QStringLiteral("draft"));
  addBeat(QStringLiteral("b1"), QStringLiteral("b"), QStringLiteral("they arrive"));
  addBeat(QStringLiteral("e1"), QStringLiteral("e"), QStringLiteral("forest"));
  // The capital É lies outside ASCII, so a comparison that folds only ASCII letters would miss it
  // when the query has a different case.
  addBeat(QStringLiteral("c1"), QStringLiteral("c"), QStringLiteral("Sous l'ÉTOILE"));

  // Turns each result into "scene/title/chapter/hits", so order, texts and counts are checked in
  // one comparison.
  const auto search = [&](const QString& query) {
    QStringList hits;
    for (const NovelSearchResult& r : blockingWait(repository().searchNovel(query))) {
      hits << QStringLiteral("%1/%2/%3/%4").arg(r.sceneId, r.sceneTitle, r.chapterTitle).arg(r.hitCount);
    }
    return hits;
  };
  // The query is trimmed first. "Arrival" is the title of the chapter of a, b and c, but it counts
  // once, for its first scene a. Scene b has its own hit in "they arrive", and c has none and is
  // left out.
  EXPECT_EQ(search(QStringLiteral(" arriv ")), (QStringList{"a/Dock/Arrival/1", "b/Gate/Arrival/1"}));
  // Three hits: the scene title, beat d1 and the draft row d2. The word stands twice in d1, but a
  // beat counts once however often it matches.
  EXPECT_EQ(search(QStringLiteral("Forest")), QStringList{"d/The Forest/Woods/3"});
  // A query of spaces alone is empty after trimming and finds nothing, where an empty text would
  // otherwise match everything.
  EXPECT_EQ(search(QStringLiteral("   ")), QStringList{});
  // Two hits: the title "The Forest" and beat d1. The draft "FOREST" has no "the" before it and
  // drops out.
  EXPECT_EQ(search(QStringLiteral("the f")), QStringList{"d/The Forest/Woods/2"});
  EXPECT_EQ(search(QStringLiteral("Étoile")), QStringList{"c/Hall/Arrival/1"});
}

TEST_F(StoryRepositoryTest, SearchReadsBeatsInSlicesAndMissesNoneAtTheirEdges) {
  addStory(QStringLiteral("s1"), QStringLiteral("Saga"));
  addChapter(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("One"));
  addScene(QStringLiteral("a"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("A"));
  // Story s9 has no row, so this scene belongs to no story of the project.
  addScene(QStringLiteral("other"), QStringLiteral("s9"), QStringLiteral("c9"), QStringLiteral("B"));
  // One transaction for all the rows, as a commit for each would make the test slow.
  database.transaction([&] {
    // Two full slices and one row more, so the search has to cross a slice edge at least twice.
    for (int i = 0; i < 2 * StoryRepositoryImpl::kSearchSliceRows + 1; ++i) {
      // Beats of a scene outside the project in between shift the slices.
      addBeat(QStringLiteral("o%1").arg(i), QStringLiteral("other"), QStringLiteral("needle"));
      addBeat(QStringLiteral("b%1").arg(i), QStringLiteral("a"), QStringLiteral("needle"));
    }
  });
  const auto results = blockingWait(repository().searchNovel(QStringLiteral("needle")));
  ASSERT_EQ(results.size(), 1u);
  // A beat missed at an edge would make the count too low, and one read twice would make it too
  // high.
  EXPECT_EQ(results[0].hitCount, 2 * StoryRepositoryImpl::kSearchSliceRows + 1);
}

// A search turns the event loop between two slices; a project closed and
// gone meanwhile fails the search instead of reading freed memory.
TEST_F(StoryRepositoryTest, ASearchWhoseDatabaseGoesBetweenTwoSlicesFailsAsClosed) {
  // A database of its own, held by pointer, so that it can be destroyed in the middle of the test
  // while the fixture's stays open. The add helpers write to the fixture's, so the rows go in by
  // hand here.
  auto gone = std::make_unique<ProjectDatabase>(dir.path() + QStringLiteral("/gone.db"));
  gone->execute(QStringLiteral("INSERT INTO stories (asset_id, project_id, title, synopsis, genre) "
                               "VALUES ('s1', 'p1', 'Saga', 's', 'g')"),
                {});
  gone->transaction([&] {
    // One beat more than a slice holds, so the search is not done after its first slice.
    for (int i = 0; i < StoryRepositoryImpl::kSearchSliceRows + 1; ++i) {
      gone->execute(QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) "
                                   "VALUES (?, 'a', 'action', 'needle', 0)"),
                    {QStringLiteral("b%1").arg(i)});
    }
  });
  gone->execute(QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, sort_order, "
                               "created_at, updated_at) VALUES ('a', 's1', 'c1', 'A', 1, 0, 0, 0)"),
                {});
  // The search starts running here and is suspended when the call returns. The repository is a
  // temporary that is gone at the end of this statement, so the rest of the search runs without
  // it.
  QCoro::Task<std::vector<NovelSearchResult>> search =
      StoryRepositoryImpl(*gone, kProject, clock).searchNovel(QStringLiteral("needle"));
  // Destroys the database while the search is suspended between its slices.
  gone.reset();
  // The failure is raised inside the coroutine when it goes on, so it reaches the caller only
  // through the wait.
  EXPECT_THROW(blockingWait(std::move(search)), DatabaseClosedException);
}

TEST_F(StoryRepositoryTest, QuickReferenceKeepsTheAlwaysShownLinesAndSkipsMissingCharacters) {
  // Ada has a blank personality, an empty gender and no age; Bo has no height. These are the cases
  // in which a line is left out.
  exec(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name, biography, personality, gender, "
                      "height_cm, hair, eyes, skin, voice) VALUES "
                      "('ada', 'p1', 'Ada', 'Born at sea', '  ', '', 172.0, 'red', '', '', ''), "
                      "('bo', 'p1', 'Bo', '', '', 'm', NULL, '', '', '', 'low')"));
  exec(QStringLiteral("UPDATE characters SET age = 30 WHERE asset_id = 'bo'"));
  exec(QStringLiteral("INSERT INTO character_identity_profiles (character_id, notes) VALUES ('bo', '  scar  ')"));
  // Bo is inserted first but has the highest sort order, so the result must follow sort_order. The
  // character "ghost" has no row in characters, although it would come first.
  exec(QStringLiteral("INSERT INTO scene_characters (id, scene_id, character_id, role, sort_order) VALUES "
                      "('x1', 'a', 'bo', 'rival', 2), ('x2', 'a', 'ghost', 'lead', 0), ('x3', 'a', 'ada', 'lead', 1)"));
  const std::vector<CharacterQuickRef> refs = repository().quickReferenceForScene(QStringLiteral("a"));
  ASSERT_EQ(refs.size(), 2u);
  // Hair, eyes and skin keep their lines even when empty, hence "Eyes: " with nothing after it.
  // The blank personality, empty gender, missing age and empty voice give no line, and the height
  // is shown with one decimal.
  EXPECT_EQ(refs[0], (CharacterQuickRef{"Ada", "Born at sea\nHeight: 172.0 cm\nHair: red\nEyes: \nSkin: ", "lead"}));
  // The NULL height gives no line. The notes come last, without a label, and lose the spaces
  // around "scar".
  EXPECT_EQ(refs[1], (CharacterQuickRef{"Bo", "Gender: m\nAge: 30\nHair: \nEyes: \nSkin: \nVoice: low\nscar", "rival"}));
}

}  // namespace
}  // namespace zelk::testing
