// Edits kept when the app last ended, waiting above the workspace's centre
// pane after the project opened: one whose poster changed since (the kept
// and the current text side by side), one whose character no longer exists
// (its text to copy), one whose poster could not be read (the failure on its
// line) and a long one from an editor nothing here can place (its start);
// the band scrolled to the failure; the question "Keep current text" asks
// before the kept text goes; then the same notice folded to its heading.
#include "app/bootstrap/app_kept_edit_kinds.h"
#include "app/kinds/kind_workspace_screens.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "features/poster/application/asset_poster_store.h"
#include "features/poster/application/poster_providers.h"
#include "features/workspace/presentation/workspace_panel.h"
#include "project_store/persistence/kept_edits.h"
#include "project_store/persistence/kept_edits_waiting.h"
#include "project_store/persistence/project_store_providers.h"
#include "shell/shell_tour_fixture.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace zelk::testing {
namespace {

// The app's own folder for kept edits, emptied for each fixture.
QString tourKeptFolder() {
  static const QTemporaryDir folder;
  return folder.path() + QStringLiteral("/kept-edits");
}

struct KeptEditsTour : ShellTour {
  KeptEditsTour() : ShellTour({keptEditsFolderProvider.overrideWithValue(tourKeptFolder()), appKeptEditKindsOverride()}) {
    fs::removeRecursiveQuietly(tourKeptFolder());
  }

  // The record a forced exit left, then the open that takes it back.
  void openWithKeptEdits() {
    Json edits = Json::array();
    const auto add = [&edits](const char* target, const char* text, const char* base) {
      Json edit = Json::object();
      edit["target"] = target;
      edit["text"] = text;
      if (base != nullptr) edit["base"] = base;
      edits.push_back(std::move(edit));
    };
    add("poster/tour-hero/synopsis",
        "Seorang pengintai jalan garam kembali ke pelabuhan setelah sepuluh tahun, membawa peta yang tak boleh "
        "jatuh ke tangan serikat.",
        "Pengintai jalan garam.");
    add("character-notes/tour-gone", "Takut pada lonceng menara suar; jangan biarkan ia mendengarnya dua kali.",
        nullptr);
    add("poster/tour-broken/tagline", "Cahaya terakhir di pelabuhan", "");
    const std::string long_ = QStringLiteral("Garis pantai bergeser setiap musim hujan, dan peta lama berbohong. ")
                                  .repeated(60)
                                  .toStdString();
    add("sketch-pad/tour/corner", long_.c_str(), nullptr);
    Json record = Json::object();
    record["projectId"] = toStd(project);
    record["projectName"] = "Saga";
    record["keptAt"] = "2026-12-18T01:00:00.000Z";
    record["edits"] = std::move(edits);
    fs::createDirectories(tourKeptFolder());
    fs::writeFileSynced(KeptEdits::recordFileOf(tourKeptFolder(), project),
                        QByteArray::fromStdString(toCompactJson(record)));

    std::shared_ptr<ProjectSession> session = open(project);
    session->database().assetDao().createStandaloneAsset(QStringLiteral("tour-hero"), project,
                                                         QStringLiteral("armor"), QStringLiteral("Mantel Garam"),
                                                         DateTime::fromSecondsSinceEpoch(0, true));
    session->database().assetDao().createStandaloneAsset(QStringLiteral("tour-broken"), project,
                                                         QStringLiteral("armor"), QStringLiteral("Lentera Retak"),
                                                         DateTime::fromSecondsSinceEpoch(0, true));
    const std::shared_ptr<AssetPosterStore> posters = container->read(assetPosterStoreProvider);
    blockingWait(posters->setField(QStringLiteral("tour-hero"), QStringLiteral("synopsis"),
                                   QStringLiteral("Pengintai yang pulang.")));
    // A folder where the poster's document should be: reading it fails.
    fs::createDirectories(posters->documentFile(QStringLiteral("tour-broken")));
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    open(project);
  }
};

bool noticeReady(KeptEditsTour& tour, QWidget* root) {
  QWidget* notice = root->findChild<QWidget*>(QStringLiteral("kept-edits-notice"));
  return tour.container->read(keptEditsWaitingProvider).size() == 4 && notice != nullptr && notice->isVisible();
}

std::vector<TourScene> keptEditsScenes(KeptEditsTour& tour) {
  auto question = std::make_shared<QPointer<QDialog>>();
  return {
      {"kept-edits-waiting",
       [&tour] {
         tour.openWithKeptEdits();
         return inFrame(new WorkspacePanel(*tour.container, defaultWorkspaceScreens()), QSize(1290, 735));
       },
       [&tour](QWidget* root) { return noticeReady(tour, root); }},
      {"kept-edits-failure",
       [&tour] {
         // The band scrolled to the poster that could not be read.
         return inFrame(new WorkspacePanel(*tour.container, defaultWorkspaceScreens()), QSize(1290, 735));
       },
       [&tour](QWidget* root) {
         if (!noticeReady(tour, root)) return false;
         auto* band = root->findChild<QScrollArea*>(QStringLiteral("workspace-notice-band"));
         auto* failure = root->findChild<QWidget*>(QStringLiteral("kept-edit-failure"));
         if (band == nullptr || failure == nullptr) return false;
         band->ensureWidgetVisible(failure->parentWidget(), 0, 0);
         return band->verticalScrollBar()->value() > 0;
       }},
      {"kept-edits-drop-question",
       [&tour] { return inFrame(new WorkspacePanel(*tour.container, defaultWorkspaceScreens()), QSize(1290, 735)); },
       [&tour, question](QWidget* root) {
         if (*question == nullptr) *question = root->window()->findChild<QDialog*>(QStringLiteral("kept-edit-drop-dialog"));
         if (*question != nullptr) return (*question)->isVisible();
         if (!noticeReady(tour, root)) return false;
         // The line whose poster changed: its "Keep current text".
         for (QPushButton* drop : root->findChildren<QPushButton*>(QStringLiteral("kept-edit-drop"))) {
           if (drop->text() == QStringLiteral("Keep current text") && drop->isVisible()) {
             drop->click();
             break;
           }
         }
         return false;
       },
       [question] {
         if (*question != nullptr) (*question)->reject();
       }},
      {"kept-edits-folded",
       [&tour] {
         // The same project and edits, still waiting.
         return inFrame(new WorkspacePanel(*tour.container, defaultWorkspaceScreens()), QSize(1290, 735));
       },
       [&tour](QWidget* root) {
         if (!noticeReady(tour, root)) return false;
         auto* fold = root->findChild<QPushButton*>(QStringLiteral("kept-edits-fold"));
         if (fold != nullptr && fold->text() == QStringLiteral("Hide")) fold->click();
         return fold != nullptr && fold->text() == QStringLiteral("Show");
       }},
  };
}

const TourScenes<KeptEditsTour> kKeptEdits("kept_edits", keptEditsScenes);

}  // namespace
}  // namespace zelk::testing
