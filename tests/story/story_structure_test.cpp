// Creating stories and their structure: the rows and their defaults, the
// folders of a new story inside the open package wherever it is kept, and
// failures that leave neither rows nor folders.
#include "core/errors.h"
#include "features/story/application/create_story_service.h"
#include "story/story_fixture.h"
#include "support/temp_folders.h"
#include "support/thrown.h"

#include <QFile>
#include <QFileInfo>

namespace zelk::testing {
namespace {

class StoryStructureTest : public StoryDatabaseTest {
 protected:
  void SetUp() override {
    StoryDatabaseTest::SetUp();
    // Makes only the package's root. The folders below it are left to the service, so tests can
    // tell what it created.
    ASSERT_TRUE(QDir().mkpath(package.root()));
  }
  // Also gives an empty list when the stories folder itself does not exist.
  QStringList storyFolders() const {
    return QDir(package.root() + QStringLiteral("/assets/stories")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  }
  void refuseInsertsInto(const QString& table) {
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(table));
  }

  CreateStoryService service{clock};
  // Kept in a custom location, not named after the project id.
  ProjectPackage package{kProject, dir.path() + QStringLiteral("/Elsewhere/My Saga")};
};

TEST_F(StoryStructureTest, NewRowsTakeTheirDefaults) {
  const QString chapter = service.createChapter(database, QStringLiteral("s1"), 3, QStringLiteral(" Three "));
  const QString scene = service.createScene(database, QStringLiteral("s1"), chapter, 2, QString());
  const QString beat1 = service.addBeat(database, scene, QStringLiteral("x"));
  const QString beat2 = service.addBeat(database, scene, QStringLiteral("y"));
  EXPECT_NE(beat1, beat2);
  // Joining with a NULL makes the whole text NULL, hence the coalesce around arc_id. The title
  // keeps its spaces, and chapter number 3 does not touch the sort order, which is 0.
  EXPECT_EQ(text(QStringLiteral("SELECT story_id || '|' || title || '|' || chapter_number || '|' || "
                                "coalesce(arc_id, 'null') || '|' || sort_order || '|' || summary "
                                "FROM story_chapters WHERE id = '%1'").arg(chapter)),
            QStringLiteral("s1| Three |3|null|0|"));
  // The null QString given as title arrives as an empty text: had it been stored as NULL, the
  // whole value would read "<null>".
  EXPECT_EQ(text(QStringLiteral("SELECT chapter_id || '|' || title || '|' || scene_number || '|' || scene_type || '|' "
                                "|| coalesce(estimated_duration_seconds, 'null') || '|' || sort_order || '|' || "
                                "(created_at = updated_at) FROM story_scenes WHERE id = '%1'").arg(scene)),
            chapter + QStringLiteral("||2|standard|null|0|1"));
  // Both beats get sort order 0; a new beat is not numbered after the one before it.
  EXPECT_EQ(text(QStringLiteral("SELECT group_concat(beat_type || '|' || coalesce(start_second, 'null') || '|' || "
                                "coalesce(duration_seconds, 'null') || '|' || sort_order, ';') FROM scene_beats")),
            QStringLiteral("action|null|null|0;action|null|null|0"));
  // The result is the number of beats deleted, so an unknown id gives 0 and does not throw.
  EXPECT_EQ(service.deleteBeat(database, beat1), 1);
  EXPECT_EQ(service.deleteBeat(database, QStringLiteral("unknown")), 0);
}

TEST_F(StoryStructureTest, DeletingABeatRemovesItsTimelineClipsInTheSameTransaction) {
  const QString chapter = service.createChapter(database, QStringLiteral("s1"), 1, QStringLiteral("One"));
  const QString scene = service.createScene(database, QStringLiteral("s1"), chapter, 1, QString());
  const QString kept = service.addBeat(database, scene, QStringLiteral("kept"));
  const QString gone = service.addBeat(database, scene, QStringLiteral("gone"));
  // Two clips point to the beat that goes and one to the beat that stays, so both a clip left
  // behind and one deleted too many would show.
  for (const auto& [clip, beat] : {std::pair{"k", kept}, std::pair{"g1", gone}, std::pair{"g2", gone}}) {
    exec(QStringLiteral("INSERT INTO timeline_clips (id, timeline_id, track_id, clip_type, label, start_seconds, "
                        "duration_seconds, source_id) VALUES (?, 't', 'a', 'action', 'x', 0, 1, ?)"),
         {QString::fromLatin1(clip), beat});
  }
  // The inner query sorts the ids, since group_concat alone promises no order.
  const QString clips = QStringLiteral("SELECT group_concat(id, ' ') FROM (SELECT id FROM timeline_clips ORDER BY id)");

  // Refuses the beat but not its clips, so clips already deleted must come back through the
  // rollback.
  exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON scene_beats BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_ANY_THROW(service.deleteBeat(database, gone));
  EXPECT_EQ(text(clips), QStringLiteral("g1 g2 k")) << "nothing goes when the beat stays";
  exec(QStringLiteral("DROP TRIGGER refuse"));

  // Three rows go, the beat and two clips, but the result counts only the beat.
  EXPECT_EQ(service.deleteBeat(database, gone), 1);
  EXPECT_EQ(text(clips), QStringLiteral("k"));
}

TEST_F(StoryStructureTest, ReorderingIsAllOrNothing) {
  for (const char* id : {"b1", "b2", "b3", "b4"}) addBeat(QString::fromLatin1(id), QStringLiteral("a"), QStringLiteral("x"), 9);
  // Each beat gets its position in the list: b3 is 0, b1 is 1 and b2 is 3. The unknown id is
  // passed over but still uses up position 2, and b4, not in the list, keeps its 9.
  service.reorderBeats(database, {QStringLiteral("b3"), QStringLiteral("b1"), QStringLiteral("none"), QStringLiteral("b2")});
  const QString orders = QStringLiteral("SELECT group_concat(id || '=' || sort_order, ' ') FROM scene_beats");
  EXPECT_EQ(text(orders), QStringLiteral("b1=1 b2=3 b3=0 b4=9"));

  // Fails only at b2, the second of the new list, after b1 was due to become 0. That b1 still
  // reads 1 shows the first update was undone.
  exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON scene_beats WHEN NEW.id = 'b2' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_ANY_THROW(service.reorderBeats(database, {QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}));
  EXPECT_EQ(text(orders), QStringLiteral("b1=1 b2=3 b3=0 b4=9"));
  // An empty list is accepted and does nothing.
  service.reorderBeats(database, {});
}

TEST_F(StoryStructureTest, ANovelGetsItsRowsAndFiveFoldersInTheOpenPackage) {
  const QString id = service.createNovelWithFirstChapter(database, package, kProject, QStringLiteral("Saga"));
  // Reads the whole table, so a second asset row would show in the text.
  EXPECT_EQ(text(QStringLiteral("SELECT group_concat(id || '|' || project_id || '|' || name || '|' || type || '|' || "
                                "version || '|' || (created_at = updated_at)) FROM assets")),
            id + QStringLiteral("|p1|Saga|story|1.0.0|1"));
  EXPECT_EQ(text(QStringLiteral("SELECT group_concat(asset_id || '|' || title || '|' || status) FROM stories")),
            id + QStringLiteral("|Saga|draft"));
  // The join asks for a scene that names both the chapter and the same story, so a scene tied to
  // only one of them would give no row.
  EXPECT_EQ(text(QStringLiteral("SELECT group_concat(c.chapter_number || ' ' || c.title || '/' || s.scene_number || "
                                "' ' || s.title) FROM story_chapters c JOIN story_scenes s ON s.chapter_id = c.id "
                                "AND s.story_id = c.story_id WHERE c.story_id = '%1'").arg(id)),
            QStringLiteral("1 Chapter 1/1 Scene 1"));
  EXPECT_EQ(storyFolders(), QStringList{id});
  // Sorted by name here, since the order of folders on disk says nothing; the list below has the
  // service's own order.
  EXPECT_EQ(QDir(package.root() + QStringLiteral("/assets/stories/") + id)
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"attachments", "exports", "references", "scene_art", "storyboards"}));
  EXPECT_EQ(CreateStoryService::storyFolders(),
            (QStringList{"references", "scene_art", "storyboards", "exports", "attachments"}));

  const QString second = service.createNovelWithFirstChapter(database, package, kProject, QString());
  EXPECT_NE(second, id);
  // The brackets tell an empty title from a NULL one, which would make the whole value "<null>".
  EXPECT_EQ(text(QStringLiteral("SELECT '[' || title || ']' FROM stories WHERE asset_id = '%1'").arg(second)), "[]");
  EXPECT_EQ(storyFolders().size(), 2);
}

// The table whose insert is refused; the name becomes the end of the test's name.
struct RefusedStep {
  const char* name;
  const char* table;
};

void PrintTo(const RefusedStep& step, std::ostream* out) { *out << step.name; }

class StoryCreationFailureTest : public StoryStructureTest, public ::testing::WithParamInterface<RefusedStep> {};

TEST_P(StoryCreationFailureTest, ARefusedInsertLeavesNeitherRowsNorFolder) {
  refuseInsertsInto(QString::fromLatin1(GetParam().table));
  EXPECT_ANY_THROW(service.createNovelWithFirstChapter(database, package, kProject, QStringLiteral("Saga")));
  // Looks at all four tables whichever one refuses, so rows written before the failing step must
  // be gone too.
  for (const char* table : {"assets", "stories", "story_chapters", "story_scenes"}) {
    EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
  }
  EXPECT_EQ(storyFolders(), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Steps, StoryCreationFailureTest,
                         ::testing::Values(RefusedStep{"Scene", "story_scenes"}, RefusedStep{"Chapter", "story_chapters"},
                                           RefusedStep{"Story", "stories"}),
                         [](const ::testing::TestParamInfo<RefusedStep>& info) { return std::string(info.param.name); });

TEST_F(StoryStructureTest, AStoryWhoseFolderCannotBeMadeLeavesNoRows) {
  // A file where the stories folder belongs.
  ASSERT_TRUE(QDir().mkpath(package.root() + QStringLiteral("/assets")));
  // A plain file in this place makes it impossible to create a folder below it.
  QFile blocker(package.root() + QStringLiteral("/assets/stories"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_THROW(service.createStory(database, package, kProject, QStringLiteral("Saga")), FileSystemException);
  EXPECT_EQ(count(QStringLiteral("assets")), 0);
  EXPECT_EQ(count(QStringLiteral("stories")), 0);
}

// A package copied or synced from elsewhere may hold a link where a folder
// of the story's path should be: the new folders must not land in the
// folder it leads to.
TEST_F(StoryStructureTest, ALinkOnTheStoryFoldersWayLeavesTheLinksTargetUntouched) {
  const QString outside = dir.path() + QStringLiteral("/Documents");
  // Tries the link at both levels: once as the assets folder itself and once as the stories folder
  // inside a real assets folder.
  for (const char* linked : {"assets", "assets/stories"}) {
    SCOPED_TRACE(linked);
    // The order of this cleanup counts. In the second round assets is still the first round's
    // link, so its target is emptied first; the recursive removal then finds no folder behind the
    // link, and QFile::remove takes the link itself.
    QDir(outside).removeRecursively();
    QDir(package.root() + QStringLiteral("/assets")).removeRecursively();
    QFile::remove(package.root() + QStringLiteral("/assets"));
    writeTextFile(outside + QStringLiteral("/thesis.docx"), "the user's thesis");
    const QString link = package.root() + QLatin1Char('/') + QString::fromLatin1(linked);
    // Makes the real folders above the link, but not the place of the link itself.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
    ASSERT_TRUE(QFile::link(outside, link));

    const auto error =
        thrownBy<FileSystemException>([&] { service.createStory(database, package, kProject, QStringLiteral("Saga")); });
    ASSERT_TRUE(error);
    // Checks the reason as well, so that a failure of another kind does not pass for the refusal.
    EXPECT_EQ(error->operation(), QStringLiteral("Refused to follow a symbolic link inside the project"));
    // Hidden entries are listed too, so anything the service left behind in the target would show
    // beside the one file.
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("thesis.docx")});
    EXPECT_EQ(readTextFile(outside + QStringLiteral("/thesis.docx")), "the user's thesis");
    EXPECT_EQ(count(QStringLiteral("stories")), 0);
  }
}

}  // namespace
}  // namespace zelk::testing
