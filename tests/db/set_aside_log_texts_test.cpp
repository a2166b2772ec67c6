// What a set-aside log would change of the user's texts, read from copies:
// each case is a project worked on, a copy of it worked on further in a
// session that was killed, and the copy's log read against the project.
// The project's files and the log stay as they were.
#include "database/project/set_aside_log_texts.h"
#include "support/logged_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace zelk {
namespace {

using testing::bytesOrNothing;
using testing::loggedCopy;
using testing::runClosedSession;
using testing::sceneWithDraft;

// Together these tests check textsInSetAsideLogs(), which compares the texts a log holds with
// those of the project file and returns one entry per log. The statements here give the base
// project that the first two tests start from: one row of each kind whose text a case may change,
// with short fixed ids such as b1, w1 and ar1 that the cases' SQL refers to. loggedCopy() takes
// these statements and a case's own, and hands back the project file and the log to read against
// it. The last test builds two unrelated projects instead and sets the log of one beside the
// other.
QStringList projectAtTheLogsCopy() {
  return sceneWithDraft(QStringLiteral("s1"), QStringLiteral("Arrival"), QStringLiteral("The old draft.")) +
         QStringList{
             QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content) VALUES ('b1', 's1', 'action', 'x')"),
             QStringLiteral("INSERT INTO weapons (asset_id, project_id, name, description) "
                            "VALUES ('w1', 'p1', 'Ashbrand', 'A blade.')"),
             QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('st1', 'p1', 'Saga')"),
             QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number) "
                            "VALUES ('c1', 'st1', 'Chapter One', 1)"),
             QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES ('ch1', 'p1', 'Mara')"),
             QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                            "VALUES ('ar1', 'p1', 'Iron Vest', 'armor', 0, 0)"),
             QStringLiteral("INSERT INTO supporting_asset_profiles (asset_id, asset_type, protection, condition) "
                            "VALUES ('ar1', 'armor', 'Light', 'Dented')"),
             QStringLiteral("INSERT INTO timeline_eras (id, project_id, name, order_index) "
                            "VALUES ('e1', 'p1', 'Age of Ash', 0)")};
}

// An empty optional means that side has no such row, while an empty string means the row is there
// with no text. Mara's biography is "" in the project before the log fills it; the scene
// "Departure" is nullopt there because only the log has it.
struct ExpectedLogText {
  const char* entity;
  const char* field;
  std::optional<QString> inLog;
  std::optional<QString> inProject;
};

// The expected changes are matched by position, in the order the reader returns them. That is not
// the order of the statements: the second case updates beat b1 first and finds it fourth.
struct TextsCase {
  const char* name;
  QStringList inLog;
  std::vector<ExpectedLogText> expected;
};

// Beats b1 and s1_draft both belong to scene s1 and so share this name; only their texts and their
// order tell them apart in the first case.
constexpr const char* kArrivalBeat = "Scene beat of Story scene “Arrival”";

// Only the final state of a row counts: the first case updates s1_draft twice and expects one
// change, with "The later draft." against "The old draft.". In the removal case the log also
// renames the scene to "Gone", yet the removed draft is still listed under "Arrival".
const TextsCase kLogTextsCases[] = {
    {"a later scene draft and a later beat",
     {QStringLiteral("UPDATE scene_beats SET content = 'The old draft, and more.' WHERE id = 's1_draft'"),
      QStringLiteral("UPDATE scene_beats SET content = 'The later draft.' WHERE id = 's1_draft'"),
      QStringLiteral("UPDATE scene_beats SET content = 'y' WHERE id = 'b1'")},
     {{kArrivalBeat, "Content", QStringLiteral("y"), QStringLiteral("x")},
      {kArrivalBeat, "Content", QStringLiteral("The later draft."), QStringLiteral("The old draft.")}}},
    {"a beat, a chapter title, a biography, an armor's Condition and a timeline era",
     {QStringLiteral("UPDATE scene_beats SET content = 'They cross at dawn.' WHERE id = 'b1'"),
      QStringLiteral("UPDATE story_chapters SET title = 'The Crossing' WHERE id = 'c1'"),
      QStringLiteral("UPDATE characters SET biography = 'Born on the river.' WHERE asset_id = 'ch1'"),
      QStringLiteral("UPDATE supporting_asset_profiles SET condition = 'Scorched along the left side.' "
                     "WHERE asset_id = 'ar1'"),
      QStringLiteral("UPDATE timeline_eras SET description = 'When the bridges fell.' WHERE id = 'e1'")},
     {{"Supporting asset profile of Asset “Iron Vest”", "Condition", QStringLiteral("Scorched along the left side."),
       QStringLiteral("Dented")},
      {"Character “Mara”", "Biography", QStringLiteral("Born on the river."), QStringLiteral("")},
      {"Story chapter “Chapter One”", "Title", QStringLiteral("The Crossing"), QStringLiteral("Chapter One")},
      {kArrivalBeat, "Content", QStringLiteral("They cross at dawn."), QStringLiteral("x")},
      {"Timeline era “Age of Ash”", "Description", QStringLiteral("When the bridges fell."), QStringLiteral("")}}},
    {"a poster text, a note and a scene only the log has",
     {QStringLiteral("UPDATE weapons SET description = 'A blade of ash.' WHERE asset_id = 'w1'"),
      QStringLiteral("UPDATE stories SET notes = 'Remember the river.' WHERE asset_id = 'st1'"),
      sceneWithDraft(QStringLiteral("s2"), QStringLiteral("Departure"), QStringLiteral("A new scene."))[0],
      sceneWithDraft(QStringLiteral("s2"), QStringLiteral("Departure"), QStringLiteral("A new scene."))[1]},
     {{"Weapon “Ashbrand”", "Description", QStringLiteral("A blade of ash."), QStringLiteral("A blade.")},
      {"Story “Saga”", "Notes", QStringLiteral("Remember the river."), QStringLiteral("")},
      {"Story scene “Departure”", "Title", QStringLiteral("Departure"), std::nullopt},
      {"Scene beat of Story scene “Departure”", "Content", QStringLiteral("A new scene."), std::nullopt}}},
    {"a draft the log removes, named as the project names it",
     {QStringLiteral("DELETE FROM scene_beats WHERE id = 's1_draft'"),
      QStringLiteral("UPDATE story_scenes SET title = 'Gone' WHERE id = 's1'")},
     {{"Story scene “Arrival”", "Title", QStringLiteral("Gone"), QStringLiteral("Arrival")},
      {kArrivalBeat, "Content", std::nullopt, QStringLiteral("The old draft.")}}},
    // Codes, references, ordering and times are the program's, not texts:
    // a scene's type, the reference set it uses, its place and a key.
    {"a log that changes none of the texts",
     {QStringLiteral("UPDATE story_scenes SET scene_type = 'flashback', reference_set_id = 'r1', sort_order = 3, "
                     "updated_at = 5 WHERE id = 's1'"),
      QStringLiteral("UPDATE scene_beats SET beat_type = 'dialogue' WHERE id = 'b1'"),
      QStringLiteral("UPDATE story_chapters SET arc_id = 'a1' WHERE id = 'c1'"),
      QStringLiteral("UPDATE supporting_asset_profiles SET hair_color = '' WHERE asset_id = 'ar1'")},
     {}},
};

TEST(SetAsideLogTextsTest, EachChangedTextIsReadFromTheLogBesideTheProjects) {
  for (const TextsCase& item : kLogTextsCases) {
    SCOPED_TRACE(item.name);
    QTemporaryDir root;
    const auto [file, log] = loggedCopy(root.path(), projectAtTheLogsCopy(), item.inLog);
    // Both files are copied into memory before the read, so that the comparison at the end covers
    // whatever the read does to them.
    const QByteArray projectBytes = bytesOrNothing(file);
    const QByteArray logBytes = bytesOrNothing(log);

    const std::vector<SetAsideLogTexts> read = textsInSetAsideLogs(file, {log});
    ASSERT_EQ(read.size(), 1U);
    EXPECT_EQ(read[0].logPath, log);
    EXPECT_EQ(read[0].failure, QString());
    QStringList places;
    for (const LoggedTextChange& change : read[0].changes) places << change.place;
    // This has to stop the test on a mismatch, since the loop below indexes both lists by the
    // expected count. The joined places show in the message which changes were found.
    ASSERT_EQ(read[0].changes.size(), item.expected.size()) << places.join(QStringLiteral(" | ")).toStdString();
    for (std::size_t i = 0; i < item.expected.size(); ++i) {
      const LoggedTextChange& change = read[0].changes[i];
      EXPECT_EQ(change.entity, QString::fromUtf8(item.expected[i].entity));
      EXPECT_EQ(change.field, QString::fromUtf8(item.expected[i].field));
      EXPECT_EQ(change.place, change.entity + QStringLiteral(" · ") + change.field);
      EXPECT_EQ(change.inLog, item.expected[i].inLog) << change.place.toStdString();
      // Comparing the optionals themselves keeps a missing row and an empty text apart; value_or()
      // with an empty string would let one pass for the other.
      EXPECT_EQ(change.inProject, item.expected[i].inProject) << change.place.toStdString();
    }
    EXPECT_EQ(bytesOrNothing(file), projectBytes) << "the project itself is never read through the log";
    EXPECT_EQ(bytesOrNothing(log), logBytes);
    // SQLite puts these files beside a database it works on, so one left here would show that the
    // project had been opened in place.
    for (const char* side : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(QFileInfo::exists(file + QLatin1String(side)));
  }
}

// Two logs are given, a rollback journal and a path with no file. Each must get its own entry, in
// the order given, with a reason and no changes, so that one bad log does not cost the answer for
// the others.
TEST(SetAsideLogTextsTest, ALogThatCannotBeReadSaysWhyOnItsOwnEntry) {
  QTemporaryDir root;
  const QString file = root.filePath(QStringLiteral("project.db"));
  createProjectDatabase(file);
  runClosedSession(file, projectAtTheLogsCopy());
  const QString journal = file + QStringLiteral("-journal.set-aside-1");
  QFile written(journal);
  ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write("journal") == 7);
  // Closing flushes QFile's buffer; until then the seven bytes may not be on disk for the reader.
  written.close();
  const QString missing = file + QStringLiteral("-wal.unfitting-2");

  const std::vector<SetAsideLogTexts> read = textsInSetAsideLogs(file, {journal, missing});
  ASSERT_EQ(read.size(), 2U);
  EXPECT_TRUE(read[0].failure.contains(QStringLiteral("journal"))) << read[0].failure.toStdString();
  EXPECT_FALSE(read[1].failure.isEmpty());
  EXPECT_TRUE(read[0].changes.empty() && read[1].changes.empty());
}

// The SQL takes the id first and the project second, the reverse of the parameters: assetOf("p1",
// "a1") yields VALUES ('a1', 'p1', ...).
QString assetOf(const char* project, const char* id) {
  return QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                        "VALUES ('%1', '%2', 'An asset', 'story', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')")
      .arg(QLatin1String(id), QLatin1String(project));
}

// Another project's crash log set aside beside this one: its "Scene 1" is
// that project's, never shown as a change of this project's scenes. Read
// with no scratch copy: the temporary folder is not touched.
TEST(SetAsideLogTextsTest, AnotherDatabasesLogSaysSoAndShowsOnlyItsOwnTexts) {
  QTemporaryDir root;
  const QString file = root.filePath(QStringLiteral("p/database/project.db"));
  QDir().mkpath(QFileInfo(file).absolutePath());
  createProjectDatabase(file);
  runClosedSession(file, QStringList{assetOf("p1", "a1")} +
                             sceneWithDraft(QStringLiteral("s1"), QStringLiteral("Arrival"), QStringLiteral("Ours.")));
  const QString other = root.filePath(QStringLiteral("other/database/project.db"));
  QDir().mkpath(QFileInfo(other).absolutePath());
  createProjectDatabase(other);
  // The session is killed rather than closed because a clean close normally checkpoints the log
  // into the database and removes it, and the copy below needs the -wal file.
  testing::runKilledSession(other, QStringList{assetOf("p2", "a2")} +
                                       sceneWithDraft(QStringLiteral("s9"), QStringLiteral("Scene 1"),
                                                      QStringLiteral("Their draft.")));
  const QString log = file + QStringLiteral("-wal.unfitting-1");
  ASSERT_TRUE(QFile::copy(other + QStringLiteral("-wal"), log));
  const QString temporary = root.filePath(QStringLiteral("tmp"));
  QDir().mkpath(temporary);
  // A directory's modification time changes when an entry is made or removed, so comparing it also
  // catches a scratch file that was deleted again, which a listing afterwards would miss.
  struct stat was {};
  ASSERT_EQ(::stat(QFile::encodeName(temporary).constData(), &was), 0);
  const QByteArray before = qgetenv("TMPDIR");
  // Qt takes its temporary folder from TMPDIR on Unix. It is redirected only now, after the test's
  // own folders and sessions are done, so that the read alone is measured.
  qputenv("TMPDIR", QFile::encodeName(temporary));

  const std::vector<SetAsideLogTexts> read = textsInSetAsideLogs(file, {log});
  // Put back before the first ASSERT, which would leave the test early and let the redirected
  // folder leak into later tests.
  qputenv("TMPDIR", before);
  ASSERT_EQ(read.size(), 1U);
  EXPECT_EQ(read[0].failure, QString());
  EXPECT_TRUE(read[0].otherDatabase);
  QStringList places;
  for (const LoggedTextChange& change : read[0].changes) {
    places << change.place + QStringLiteral(": ") + change.inLog.value_or(QStringLiteral("(none)"));
    // Nothing of this project may be set against the foreign rows, so the project's side is absent
    // for every change.
    EXPECT_EQ(change.inProject, std::nullopt) << change.place.toStdString();
  }
  // The whole list is compared, so "Arrival" or "Ours." from this project would fail it. Both
  // projects name their asset "An asset", and it is listed once, for the log's a2.
  EXPECT_EQ(places, (QStringList{QStringLiteral("Asset “An asset” · Name: An asset"),
                                 QStringLiteral("Asset “An asset” · Type: story"),
                                 QStringLiteral("Story scene “Scene 1” · Title: Scene 1"),
                                 QStringLiteral("Scene beat of Story scene “Scene 1” · Content: Their draft.")}));
  struct stat now {};
  ASSERT_EQ(::stat(QFile::encodeName(temporary).constData(), &now), 0);
  // Nanoseconds are compared as well as seconds, since the read can easily finish within the
  // second in which the folder was made.
  EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec) << "nothing made in the temporary folder";
  EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
}

}  // namespace
}  // namespace zelk
