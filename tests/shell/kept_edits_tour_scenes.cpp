// Edits kept when the app last ended, waiting above the workspace's centre
// pane after the project opened: one whose poster changed since (open,
// store, drop), one whose character no longer exists (its text to copy),
// and one whose poster could not be read (the failure on its line).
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

std::vector<TourScene> keptEditsScenes(KeptEditsTour& tour) {
  return {
      {"kept-edits-waiting",
       [&tour] {
         tour.openWithKeptEdits();
         return inFrame(new WorkspacePanel(*tour.container, defaultWorkspaceScreens()), QSize(1280, 720));
       },
       [&tour](QWidget* root) {
         QWidget* notice = root->findChild<QWidget*>(QStringLiteral("kept-edits-notice"));
         return tour.container->read(keptEditsWaitingProvider).size() == 3 && notice != nullptr &&
                notice->isVisible();
       }},
  };
}

const TourScenes<KeptEditsTour> kKeptEdits("kept_edits", keptEditsScenes);

}  // namespace
}  // namespace zelk::testing
