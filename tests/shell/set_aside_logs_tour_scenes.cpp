// A log of a copy of the project set aside by the open, told above the
// workspace's centre pane: the notice, then what the log holds.
#include "app/kinds/kind_workspace_screens.h"
#include "features/workspace/presentation/workspace_panel.h"
#include "shell/set_aside_log_arrangement.h"
#include "shell/shell_tour_fixture.h"
#include "support/async/wait_until.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace zelk::testing {
namespace {

// Shows the workspace panel over projects with set-aside logs, as two groups of tour scenes. One
// group gets a single log from a killed copy, the other a hand-written list of 3001 entries. In
// both, the tour opens the project to learn its database path, closes it, changes the files and
// opens it again, so that the open meets them; only then is the panel built. A scene that presses
// a button first waits for the notice to have read its list.
struct SetAsideLogsTour : ShellTour {
  void openWithACopysLog() {
    // Both scenes of the group call this on the same tour, and either may come first. The project
    // is arranged once, and a second call leaves it open as it is.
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

// isVisible() also needs every parent to be shown, so a notice in a frame that is not yet on show
// does not count.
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
         // Once the list is read, there is something to describe.
         waitUntil([frame] { return noticeShown(frame); });
         frame->findChild<QPushButton*>(QStringLiteral("set-aside-logs-what"))->click();
         return frame;
       },
       [](QWidget* root) {
         auto* details = root->findChild<QLabel*>(QStringLiteral("set-aside-logs-details"));
         // noticeShown() is asked first, so details is not touched while there is no notice.
         return noticeShown(root) && details->isVisible() && !details->text().isEmpty();
       }},
  };
}

const TourScenes<SetAsideLogsTour> kSetAsideLogs("set_aside_logs", setAsideLogsScenes);

// A list as long as a shared archive may carry: a few named, the rest
// counted, and all of them under "Show all".
struct LongSetAsideListTour : ShellTour {
  void openWithALongList() {
    if (arranged) return;
    arranged = true;
    const QString databaseFile = open(project)->package().databaseFile();
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    const QString folder = QFileInfo(databaseFile).absolutePath();
    QByteArray list = "[";
    for (int i = 0; i < kListed; ++i) {
      // The index runs from 0 to 3000, so the suffixes end in 0000 to 3000: each name comes once,
      // in the order of the list.
      const QString name =
          QFileInfo(databaseFile).fileName() + QStringLiteral("-wal.unfitting-%1").arg(1766620800000000LL + i);
      QFile log(folder + QLatin1Char('/') + name);
      if (log.open(QIODevice::WriteOnly)) log.write("log");
      list += (i > 0 ? "," : "") + QByteArray(R"({"file":")") + name.toUtf8() +
              R"(","setAsideAt":1766620800000000,"by":"open"})";
    }
    QFile file(databaseFile + QStringLiteral(".set-aside-logs"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(list + "]");
    open(project);
  }
  static constexpr int kListed = 3001;
  bool arranged = false;
};

std::vector<TourScene> longSetAsideListScenes(LongSetAsideListTour& tour) {
  return {
      {"set-aside-log-notice-long",
       [&tour] {
         tour.openWithALongList();
         return inFrame(new WorkspacePanel(*tour.container, defaultWorkspaceScreens()), QSize(1280, 720));
       },
       noticeShown},
      {"set-aside-log-notice-long-all",
       [&tour] {
         tour.openWithALongList();
         QWidget* frame =
             inFrame(new WorkspacePanel(*tour.container, defaultWorkspaceScreens()), QSize(1280, 720));
         // Once the list is read, the button is there to press.
         auto* all = frame->findChild<QPushButton*>(QStringLiteral("set-aside-logs-all"));
         // The button is looked up before the wait because it exists, hidden, as soon as the panel
         // is built; the wait is only for it to be shown.
         waitUntil([all] { return !all->isHidden(); });
         all->click();
         return frame;
       },
       [](QWidget* root) {
         // Looked for from the window down, since the dialog need not lie under the scene's root.
         auto* dialog = root->window()->findChild<QWidget*>(QStringLiteral("set-aside-logs-all-dialog"));
         return noticeShown(root) && dialog != nullptr && dialog->isVisible();
       }},
  };
}

const TourScenes<LongSetAsideListTour> kLongSetAsideList("set_aside_logs_long", longSetAsideListScenes);

}  // namespace
}  // namespace zelk::testing
