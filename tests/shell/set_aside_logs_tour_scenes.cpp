// A log of a copy of the project set aside by the open, told above the
// workspace's centre pane: the notice, then what the log holds.
#include "app/kinds/kind_workspace_screens.h"
#include "features/workspace/presentation/workspace_panel.h"
#include "shell/set_aside_log_arrangement.h"
#include "shell/shell_tour_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace zelk::testing {
namespace {

struct SetAsideLogsTour : ShellTour {
  void openWithACopysLog() {
    if (arranged) return;
    arranged = true;
    const QString databaseFile = open(project)->package().databaseFile();
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    bringInACopysLog(databaseFile, scratch.path());
    open(project);
  }
  QTemporaryDir scratch;
  bool arranged = false;
};

bool noticeShown(QWidget* root) {
  QWidget* notice = root->findChild<QWidget*>(QStringLiteral("set-aside-logs-notice"));
  return notice != nullptr && notice->isVisible();
}

std::vector<TourScene> setAsideLogsScenes(SetAsideLogsTour& tour) {
  return {
      {"set-aside-log-notice",
       [&tour] {
         tour.openWithACopysLog();
         return inFrame(new WorkspacePanel(*tour.container, defaultWorkspaceScreens()), QSize(1280, 720));
       },
       noticeShown},
      {"set-aside-log-what-it-holds",
       [&tour] {
         tour.openWithACopysLog();
         QWidget* frame =
             inFrame(new WorkspacePanel(*tour.container, defaultWorkspaceScreens()), QSize(1280, 720));
         frame->findChild<QPushButton*>(QStringLiteral("set-aside-logs-what"))->click();
         return frame;
       },
       [](QWidget* root) {
         auto* details = root->findChild<QLabel*>(QStringLiteral("set-aside-logs-details"));
         return noticeShown(root) && details->isVisible() && !details->text().isEmpty();
       }},
  };
}

const TourScenes<SetAsideLogsTour> kSetAsideLogs("set_aside_logs", setAsideLogsScenes);

}  // namespace
}  // namespace zelk::testing
