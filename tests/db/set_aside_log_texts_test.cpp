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

QStringList projectAtTheLogsCopy() {
  return sceneWithDraft(QStringLiteral("s1"), QStringLiteral("Arrival"), QStringLiteral("The old draft.")) +
         QStringList{
             // A beat that is no draft is no text of the writer's here.
             QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content) VALUES ('b1', 's1', 'action', 'x')"),
             QStringLiteral("INSERT INTO weapons (asset_id, project_id, name, description) "
                            "VALUES ('w1', 'p1', 'Ashbrand', 'A blade.')"),
             QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('st1', 'p1', 'Saga')")};
}

struct ExpectedLogText {
  const char* kind;
  const char* place;
  std::optional<QString> inLog;
  std::optional<QString> inProject;
};

struct TextsCase {
  const char* name;
  QStringList inLog;
  std::vector<ExpectedLogText> expected;
};

const TextsCase kLogTextsCases[] = {
    {"a later scene draft",
     {QStringLiteral("UPDATE scene_beats SET content = 'The old draft, and more.' WHERE id = 's1_draft'"),
      QStringLiteral("UPDATE scene_beats SET content = 'The later draft.' WHERE id = 's1_draft'"),
      QStringLiteral("UPDATE scene_beats SET content = 'y' WHERE id = 'b1'")},
     {{"Scene draft", "Scene “Arrival”", QStringLiteral("The later draft."), QStringLiteral("The old draft.")}}},
    {"a poster text, a note and a scene only the log has",
     {QStringLiteral("UPDATE weapons SET description = 'A blade of ash.' WHERE asset_id = 'w1'"),
      QStringLiteral("UPDATE stories SET notes = 'Remember the river.' WHERE asset_id = 'st1'"),
      sceneWithDraft(QStringLiteral("s2"), QStringLiteral("Departure"), QStringLiteral("A new scene."))[0],
      sceneWithDraft(QStringLiteral("s2"), QStringLiteral("Departure"), QStringLiteral("A new scene."))[1]},
     {{"Scene draft", "Scene “Departure”", QStringLiteral("A new scene."), std::nullopt},
      {"Poster text", "Weapon “Ashbrand” · Concept", QStringLiteral("A blade of ash."), QStringLiteral("A blade.")},
      {"Note", "Story “Saga”", QStringLiteral("Remember the river."), QStringLiteral("")}}},
    {"a draft the log removes, named as the project names it",
     {QStringLiteral("DELETE FROM scene_beats WHERE id = 's1_draft'"),
      QStringLiteral("UPDATE story_scenes SET title = 'Gone' WHERE id = 's1'")},
     {{"Scene draft", "Scene “Arrival”", std::nullopt, QStringLiteral("The old draft.")}}},
    {"a log that changes none of the texts",
     {QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'one')")},
     {}},
};

TEST(SetAsideLogTextsTest, EachChangedTextIsReadFromTheLogBesideTheProjects) {
  for (const TextsCase& item : kLogTextsCases) {
    SCOPED_TRACE(item.name);
    QTemporaryDir root;
    const auto [file, log] = loggedCopy(root.path(), projectAtTheLogsCopy(), item.inLog);
    const QByteArray projectBytes = bytesOrNothing(file);
    const QByteArray logBytes = bytesOrNothing(log);

    const std::vector<SetAsideLogTexts> read = textsInSetAsideLogs(file, {log});
    ASSERT_EQ(read.size(), 1U);
    EXPECT_EQ(read[0].logPath, log);
    EXPECT_EQ(read[0].failure, QString());
    ASSERT_EQ(read[0].changes.size(), item.expected.size());
    for (std::size_t i = 0; i < item.expected.size(); ++i) {
      const LoggedTextChange& change = read[0].changes[i];
      EXPECT_EQ(change.kind, QString::fromUtf8(item.expected[i].kind));
      EXPECT_EQ(change.place, QString::fromUtf8(item.expected[i].place));
      EXPECT_EQ(change.inLog, item.expected[i].inLog) << change.place.toStdString();
      EXPECT_EQ(change.inProject, item.expected[i].inProject) << change.place.toStdString();
    }
    EXPECT_EQ(bytesOrNothing(file), projectBytes) << "the project itself is never read through the log";
    EXPECT_EQ(bytesOrNothing(log), logBytes);
    for (const char* side : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(QFileInfo::exists(file + QLatin1String(side)));
  }
}

TEST(SetAsideLogTextsTest, ALogThatCannotBeReadSaysWhyOnItsOwnEntry) {
  QTemporaryDir root;
  const QString file = root.filePath(QStringLiteral("project.db"));
  createProjectDatabase(file);
  runClosedSession(file, projectAtTheLogsCopy());
  const QString journal = file + QStringLiteral("-journal.set-aside-1");
  QFile written(journal);
  ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write("journal") == 7);
  written.close();
  const QString missing = file + QStringLiteral("-wal.unfitting-2");

  const std::vector<SetAsideLogTexts> read = textsInSetAsideLogs(file, {journal, missing});
  ASSERT_EQ(read.size(), 2U);
  EXPECT_TRUE(read[0].failure.contains(QStringLiteral("journal"))) << read[0].failure.toStdString();
  EXPECT_FALSE(read[1].failure.isEmpty());
  EXPECT_TRUE(read[0].changes.empty() && read[1].changes.empty());
}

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
  testing::runKilledSession(other, QStringList{assetOf("p2", "a2")} +
                                       sceneWithDraft(QStringLiteral("s9"), QStringLiteral("Scene 1"),
                                                      QStringLiteral("Their draft.")));
  const QString log = file + QStringLiteral("-wal.unfitting-1");
  ASSERT_TRUE(QFile::copy(other + QStringLiteral("-wal"), log));
  const QString temporary = root.filePath(QStringLiteral("tmp"));
  QDir().mkpath(temporary);
  struct stat was {};
  ASSERT_EQ(::stat(QFile::encodeName(temporary).constData(), &was), 0);
  const QByteArray before = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(temporary));

  const std::vector<SetAsideLogTexts> read = textsInSetAsideLogs(file, {log});
  qputenv("TMPDIR", before);
  ASSERT_EQ(read.size(), 1U);
  EXPECT_EQ(read[0].failure, QString());
  EXPECT_TRUE(read[0].otherDatabase);
  ASSERT_EQ(read[0].changes.size(), 1U);
  EXPECT_EQ(read[0].changes[0].place, QStringLiteral("Scene “Scene 1”"));
  EXPECT_EQ(read[0].changes[0].inLog, QStringLiteral("Their draft."));
  EXPECT_EQ(read[0].changes[0].inProject, std::nullopt);
  struct stat now {};
  ASSERT_EQ(::stat(QFile::encodeName(temporary).constData(), &now), 0);
  EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec) << "nothing made in the temporary folder";
  EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
}

}  // namespace
}  // namespace zelk
