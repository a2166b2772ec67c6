// "What it holds" of set-aside logs: the texts a log would change beside the
// project's, a log that changes none of them beside one that cannot be
// read, and a project that cannot be copied.
#include "features/workspace/presentation/set_aside_log_texts_dialog.h"
#include "shell/shell_tour_fixture.h"
#include "support/logged_copy.h"

#include <QPushButton>
#include <QLabel>
#include <QTemporaryDir>

namespace zelk::testing {
namespace {

struct SetAsideLogTextsTour : TourFixture {
  QTemporaryDir scratch;
};

QStringList atTheCopy() {
  return sceneWithDraft(QStringLiteral("s1"), QStringLiteral("Arrival"),
                        QStringLiteral("The lamps were lit along the quay, one by one, until the harbour held "
                                       "its breath.")) +
         QStringList{QStringLiteral("INSERT INTO weapons (asset_id, project_id, name, description) VALUES "
                                    "('w1', 'p1', '%1', 'A blade.')")
                         .arg(tourHostileName()),
                     QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('st1', 'p1', 'Saga')")};
}

QStringList inTheLog() {
  return {QStringLiteral("UPDATE scene_beats SET content = 'The lamps were lit along the quay, one by one, until "
                         "the harbour held its breath. Nobody came — not even the ferryman’s dog.' "
                         "WHERE id = 's1_draft'"),
          QStringLiteral("UPDATE weapons SET description = 'A blade of ash that remembers every hand.'"),
          QStringLiteral("UPDATE stories SET notes = 'Remember: the river runs north in chapter two.'")};
}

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
         return loaded(root) && root->findChild<QPushButton*>(QStringLiteral("set-aside-log-text-copy")) != nullptr;
       }},
      {"set-aside-log-texts-none-and-unreadable",
       [&tour] {
         const LoggedCopy logged =
             loggedCopy(tour.scratch.filePath(QStringLiteral("none")), atTheCopy(),
                        {QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'one')")});
         return dialogInFrame(new SetAsideLogTextsDialog(
             logged.database, {logged.log, logged.database + QStringLiteral("-journal.set-aside-2")}));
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
