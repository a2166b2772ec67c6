// The notices above the workspace's centre pane at 1290x735: two kept edits
// (one whose poster changed since, beside its current text, and a long
// one), at the top of their band and scrolled to the long one; then the same
// with a copy's log set aside beside the database, the two notices
// together, then both folded to their headings.
#include "app/bootstrap/app_kept_edit_kinds.h"
#include "app/kinds/kind_workspace_screens.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "database/sql/database_log.h"
#include "features/poster/application/asset_poster_store.h"
#include "features/poster/application/poster_providers.h"
#include "features/workspace/presentation/workspace_panel.h"
#include "project_store/persistence/kept_edits.h"
#include "project_store/persistence/kept_edits_waiting.h"
#include "project_store/persistence/project_store_providers.h"
#include "shell/set_aside_log_arrangement.h"
#include "shell/shell_tour_fixture.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace zelk::testing {
namespace {

// Stages four pictures of the workspace panel over one shared tour, each scene pairing a builder
// with a check that the panel shows what the picture needs. The builders call the tour's arranging
// methods, whose flags make each arrangement run once, so its effects stay for later scenes on the
// same tour. That makes order matter: the first scene's check demands that no set-aside log notice
// is shown, so it must come before the scenes that bring in a log.
QString noticesTourKeptFolder() {
  // Static, so the provider override, the constructor's cleanup and the record writer all name the
  // same folder for the life of the process.
  static const QTemporaryDir folder;
  return folder.path() + QStringLiteral("/kept-edits");
}

struct WorkspaceNoticesTour : ShellTour {
  WorkspaceNoticesTour()
      : ShellTour({keptEditsFolderProvider.overrideWithValue(noticesTourKeptFolder()), appKeptEditKindsOverride()}) {
    // The folder outlives a tour, so records left by an earlier one in this process go before
    // anything is opened.
    fs::removeRecursiveQuietly(noticesTourKeptFolder());
  }

  // The poster as it was stored, the record a forced end left beside it,
  // and the open that takes the record back.
  void openWithTwoKeptEdits() {
    // Set before the work below, so a later scene's call finds the project already open and adds
    // nothing twice.
    if (arranged) return;
    arranged = true;
    std::shared_ptr<ProjectSession> session = open(project);
    // Both edits in the record name this asset id, so it has to exist before the project is
    // reopened.
    session->database().assetDao().createStandaloneAsset(QStringLiteral("tour-hero"), project, QStringLiteral("armor"),
                                                         QStringLiteral("Mantel Garam"),
                                                         DateTime::fromSecondsSinceEpoch(0, true));
    const std::shared_ptr<AssetPosterStore> posters = container->read(assetPosterStoreProvider);
    // The stored synopsis and tagline both differ from the texts in the record below, so neither
    // edit matches what the poster already holds.
    blockingWait(posters->setField(QStringLiteral("tour-hero"), QStringLiteral("synopsis"),
                                   QStringLiteral("Pengintai yang pulang, dan peta yang ia sembunyikan.")));
    blockingWait(posters->setField(QStringLiteral("tour-hero"), QStringLiteral("tagline"),
                                   QStringLiteral("Mantel kelabu, garam di kerahnya.")));
    // Read while the session is open; bringInACopysLog needs the path after the project is closed.
    databaseFile = session->package().databaseFile();
    // Closed here so that the open at the end is a new one, which finds the record already in its
    // folder.
    blockingWait(container->notifier(projectSessionProvider)->closeProject());

    Json edits = Json::array();
    // A target reads poster, asset id, field: "poster/tour-hero/synopsis" is the field stored by
    // the first setField above.
    const auto add = [&edits](const char* target, const std::string& text) {
      Json edit = Json::object();
      edit["target"] = target;
      edit["text"] = text;
      edits.push_back(std::move(edit));
    };
    add("poster/tour-hero/synopsis",
        "Seorang pengintai jalan garam kembali ke pelabuhan setelah sepuluh tahun, membawa peta yang tak boleh jatuh "
        "ke tangan serikat.");
    // 67 characters repeated 60 times make 4020, enough for the band to overflow; the scrolled
    // scene is ready only once it can scroll.
    add("poster/tour-hero/tagline",
        QStringLiteral("Garis pantai bergeser setiap musim hujan, dan peta lama berbohong. ").repeated(60).toStdString());
    Json record = Json::object();
    record["projectId"] = toStd(project);
    record["projectName"] = "Saga";
    record["keptAt"] = "2026-12-18T01:00:00.000Z";
    // Moved out, and add still refers to the emptied array, so further edits must be added above
    // this line.
    record["edits"] = std::move(edits);
    fs::createDirectories(noticesTourKeptFolder());
    fs::writeFileSynced(KeptEdits::recordFileOf(noticesTourKeptFolder(), project),
                        QByteArray::fromStdString(toCompactJson(record)));
    open(project);
  }
  // A copy's log brought in beside the database, set aside by the next open.
  void bringInACopysLogToo() {
    // Needs openWithTwoKeptEdits first: databaseFile is empty until then.
    if (logBroughtIn) return;
    logBroughtIn = true;
    // The log is put beside a closed database, and the open below then meets it.
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    bringInACopysLog(databaseFile, scratch.path());
    open(project);
  }

  QTemporaryDir scratch;
  QString databaseFile;
  bool arranged = false;
  bool logBroughtIn = false;
};

// A new panel for each scene over the tour's shared container: project state carries on from scene
// to scene, the widgets do not.
QWidget* panelAt1290(WorkspaceNoticesTour& tour) {
  return inFrame(new WorkspacePanel(*tour.container, defaultWorkspaceScreens()), QSize(1290, 735));
}

// A widget that exists inside a hidden parent counts as not shown, since isVisible depends on its
// ancestors too.
bool shown(QWidget* root, const char* name) {
  QWidget* widget = root->findChild<QWidget*>(QString::fromLatin1(name));
  return widget != nullptr && widget->isVisible();
}

bool keptReady(WorkspaceNoticesTour& tour, QWidget* root) {
  return tour.container->read(keptEditsWaitingProvider).size() == 2 && shown(root, "kept-edits-notice");
}

// Clicks the fold of `name` until it reads "Show".
bool folded(QWidget* root, const char* name) {
  auto* fold = root->findChild<QPushButton*>(QString::fromLatin1(name));
  // Clicks only while it reads "Hide", so a repeated call cannot unfold it again.
  if (fold != nullptr && fold->text() == QStringLiteral("Hide")) fold->click();
  return fold != nullptr && fold->text() == QStringLiteral("Show");
}

std::vector<TourScene> workspaceNoticesScenes(WorkspaceNoticesTour& tour) {
  return {
      {"notices-kept-two",
       [&tour] {
         tour.openWithTwoKeptEdits();
         return panelAt1290(tour);
       },
       [&tour](QWidget* root) { return keptReady(tour, root) && !shown(root, "set-aside-logs-notice"); }},
      {"notices-kept-two-scrolled",
       [&tour] {
         tour.openWithTwoKeptEdits();
         return panelAt1290(tour);
       },
       [&tour](QWidget* root) {
         if (!keptReady(tour, root)) return false;
         // Scrolled to the long one: its start in whole lines.
         auto* band = root->findChild<QScrollArea*>(QStringLiteral("workspace-notice-band"));
         // The anchored pattern takes names ending in digits and so leaves out "kept-edits-notice"
         // and "kept-edits-fold".
         const QList<QWidget*> items =
             root->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^kept-edit-\\d+$")));
         if (band == nullptr || items.size() != 2) return false;
         // The last item found is taken as the long edit, which the record lists second. A scroll
         // value still at 0 means the band has not moved, and the scene is not ready.
         band->ensureWidgetVisible(items.back(), 0, 0);
         return band->verticalScrollBar()->value() > 0;
       }},
      {"notices-both",
       [&tour] {
         tour.openWithTwoKeptEdits();
         tour.bringInACopysLogToo();
         return panelAt1290(tour);
       },
       [&tour](QWidget* root) { return keptReady(tour, root) && shown(root, "set-aside-logs-notice"); }},
      {"notices-both-folded",
       [&tour] {
         tour.openWithTwoKeptEdits();
         tour.bringInACopysLogToo();
         return panelAt1290(tour);
       },
       [&tour](QWidget* root) {
         // The order matters: no fold is clicked until both notices are shown, and the second only
         // once the first reads "Show".
         return keptReady(tour, root) && shown(root, "set-aside-logs-notice") && folded(root, "kept-edits-fold") &&
                folded(root, "set-aside-logs-fold");
       }},
  };
}

const TourScenes<WorkspaceNoticesTour> kWorkspaceNotices("workspace_notices", workspaceNoticesScenes);

}  // namespace
}  // namespace zelk::testing
