// The record tying the open project's log to its database file cannot be
// written (the database's folder takes no new file), told above the
// workspace's centre pane.
#include "app/kinds/kind_workspace_screens.h"
#include "database/project/project_database.h"
#include "features/workspace/presentation/workspace_panel.h"
#include "shell/immutable_folder.h"
#include "shell/shell_tour_fixture.h"

#include <QFileInfo>

#include <memory>

namespace zelk::testing {
namespace {

struct LogRecordTour : ShellTour {
  void openWithARecordThatCannotBeWritten() {
    if (folder) return;
    std::shared_ptr<ProjectSession> session = open(project);
    ProjectDatabase& database = session->database();
    database.setIdleLogFoldDelay(std::chrono::hours(1));
    folder = std::make_unique<ImmutableFolder>(QFileInfo(session->package().databaseFile()).absolutePath());
    database.execute(QStringLiteral("PRAGMA user_version = %1").arg(database.schemaVersion()));
    database.foldLogNow();
  }
  // Lifted before the close, which writes the record.
  std::unique_ptr<ImmutableFolder> folder;
};

std::vector<TourScene> logRecordScenes(LogRecordTour& tour) {
  return {
      {"log-record-cannot-be-written",
       [&tour] {
         tour.openWithARecordThatCannotBeWritten();
         return inFrame(new WorkspacePanel(*tour.container, defaultWorkspaceScreens()), QSize(1280, 720));
       },
       [](QWidget* root) {
         QWidget* notice = root->findChild<QWidget*>(QStringLiteral("log-record-notice"));
         return notice != nullptr && notice->isVisible();
       }},
  };
}

const TourScenes<LogRecordTour> kLogRecord("log_record", logRecordScenes);

}  // namespace
}  // namespace zelk::testing
