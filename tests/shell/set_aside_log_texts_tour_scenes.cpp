// "What it holds" of set-aside logs: the texts a log would change beside the
// project's, a log that changes none of them beside one that cannot be
// read, another database's log, and a project that cannot be read.
#include "features/workspace/presentation/set_aside_log_texts_dialog.h"
#include "shell/shell_tour_fixture.h"
#include "support/logged_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace zelk::testing {
namespace {

// Builds the dialog on set-aside logs in five states, each as a tour scene: a name, a function
// that arranges the files and returns the framed dialog, and a test of when it is ready. Four
// scenes write a database and at least one log first; the last names paths that nothing here
// creates. The dialog reads after it is built, so readiness is judged by its status label, its
// copy button or both. The scenes share one scratch folder, and each keeps to its own subfolder.
struct SetAsideLogTextsTour : TourFixture {
  QTemporaryDir scratch;
};

// The project's state before the log. inTheLog() only updates, so the rows it changes have to be
// inserted here first, and the scene id s1 has to stay in step with the s1_draft that its first
// update looks for.
QStringList atTheCopy() {
  return sceneWithDraft(QStringLiteral("s1"), QStringLiteral("Arrival"),
                        QStringLiteral("The lamps were lit along the quay, one by one, until the harbour held "
                                       "its breath.")) +
         QStringList{QStringLiteral("INSERT INTO weapons (asset_id, project_id, name, description) VALUES "
                                    "('w1', 'p1', '%1', 'A blade.')")
                         .arg(tourHostileName()),
                     QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('st1', 'p1', 'Saga')"),
                     QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                                    "VALUES ('ar1', 'p1', 'Iron Vest', 'armor', 0, 0)"),
                     QStringLiteral("INSERT INTO supporting_asset_profiles (asset_id, asset_type, condition) "
                                    "VALUES ('ar1', 'armor', 'Dented')")};
}

// Only the first update names a row. The other three have no WHERE and change every row of their
// table, so a second weapon or story in atTheCopy() would add more changed texts to the scene. The
// apostrophe in the draft is the typographic one, which does not end the SQL string.
QStringList inTheLog() {
  return {QStringLiteral("UPDATE scene_beats SET content = 'The lamps were lit along the quay, one by one, until "
                         "the harbour held its breath. Nobody came — not even the ferryman’s dog.' "
                         "WHERE id = 's1_draft'"),
          QStringLiteral("UPDATE weapons SET description = 'A blade of ash that remembers every hand.'"),
          QStringLiteral("UPDATE stories SET notes = 'Remember: the river runs north in chapter two.'"),
          QStringLiteral("UPDATE supporting_asset_profiles SET condition = 'Scorched along the left side, one strap "
                         "mended with wire.'")};
}

// The parameters come project first, while %1 is the id and %2 the project, so arg() takes them
// the other way round.
QString assetOf(const char* project, const char* id) {
  return QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) VALUES "
                        "('%1', '%2', 'An asset', 'story', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')")
      .arg(QLatin1String(id), QLatin1String(project));
}

// Another project's crash log set aside beside this one.
QString otherDatabasesLog(const QString& root) {
  const QString file = root + QStringLiteral("/p/database/project.db");
  QDir().mkpath(QFileInfo(file).absolutePath());
  createProjectDatabase(file);
  runClosedSession(file, QStringList{assetOf("p1", "a1")} + atTheCopy());
  const QString other = root + QStringLiteral("/other/database/project.db");
  QDir().mkpath(QFileInfo(other).absolutePath());
  createProjectDatabase(other);
  // Killed, so that its commits stay in the -wal file copied below; a clean close would fold them
  // into the database and leave no log to copy.
  runKilledSession(other, QStringList{assetOf("p2", "a2")} +
                              sceneWithDraft(QStringLiteral("s9"), QStringLiteral("Scene 1"),
                                             QStringLiteral("The other project's first scene.")));
  EXPECT_TRUE(QFile::copy(other + QStringLiteral("-wal"), file + QStringLiteral("-wal.unfitting-1")));
  return file;
}

// Judges by the label's text alone, so a read that failed counts as loaded just as one that
// succeeded.
bool loaded(QWidget* root) {
  auto* status = root->findChild<QLabel*>(QStringLiteral("set-aside-log-texts-status"));
  return status != nullptr && !status->text().startsWith(QStringLiteral("Reading"));
}

std::vector<TourScene> setAsideLogTextsScenes(SetAsideLogTextsTour& tour) {
  return {
      {"set-aside-log-texts",
       [&tour] {
         const LoggedCopy logged =
             loggedCopy(tour.scratch.filePath(QStringLiteral("texts")), atTheCopy(), inTheLog());
         return dialogInFrame(new SetAsideLogTextsDialog(logged.database, {logged.log}));
       },
       [](QWidget* root) {
         // A finished status could also mean that nothing was found; this scene needs a text on
         // show, which the copy button stands for.
         return loaded(root) && root->findChild<QPushButton*>(QStringLiteral("set-aside-log-text-copy")) != nullptr;
       }},
      {"set-aside-log-texts-none-and-unreadable",
       [&tour] {
         const LoggedCopy logged =
             loggedCopy(tour.scratch.filePath(QStringLiteral("none")), atTheCopy(),
                        {QStringLiteral("UPDATE story_scenes SET sort_order = 3, scene_type = 'flashback'")});
         // Only the first of the two logs is arranged. Nothing here writes the -journal file,
         // which makes it the one that cannot be read.
         return dialogInFrame(new SetAsideLogTextsDialog(
             logged.database, {logged.log, logged.database + QStringLiteral("-journal.set-aside-2")}));
       },
       loaded},
      // Many logs: the first is read and shown, the others are counted as
      // they are read, and read on as the list is scrolled.
      {"set-aside-log-texts-many",
       [&tour] {
         const LoggedCopy logged =
             loggedCopy(tour.scratch.filePath(QStringLiteral("many")), atTheCopy(), inTheLog());
         QStringList logs{logged.log};
         // Numbers 2 to 5000 add 4999 names to the one real log, 5000 in all. None of these files
         // is written here, so only the first log has texts to show.
         for (int i = 2; i <= 5000; ++i) logs << logged.database + QStringLiteral("-wal.unfitting-%1").arg(i);
         return dialogInFrame(new SetAsideLogTextsDialog(logged.database, logs));
       },
       [](QWidget* root) {
         auto* status = root->findChild<QLabel*>(QStringLiteral("set-aside-log-texts-status"));
         // loaded() would accept any status that no longer says Reading, while this scene wants
         // the one state in which logs are still left to read.
         return status != nullptr && status->text().startsWith(QStringLiteral("More is read")) &&
                root->findChild<QPushButton*>(QStringLiteral("set-aside-log-text-copy")) != nullptr;
       }},
      {"set-aside-log-texts-other-database",
       [&tour] {
         const QString file = otherDatabasesLog(tour.scratch.filePath(QStringLiteral("other")));
         return dialogInFrame(new SetAsideLogTextsDialog(file, {file + QStringLiteral("-wal.unfitting-1")}));
       },
       loaded},
      {"set-aside-log-texts-error",
       [&tour] {
         return dialogInFrame(new SetAsideLogTextsDialog(tour.scratch.filePath(QStringLiteral("gone/project.db")),
                                                         {tour.scratch.filePath(QStringLiteral("gone/log"))}));
       },
       loaded},
  };
}

const TourScenes<SetAsideLogTextsTour> kSetAsideLogTexts("set_aside_log_texts", setAsideLogTextsScenes);

}  // namespace
}  // namespace zelk::testing
