// The open project's workspace: tabs of three selected assets, the project
// search sheet with hits and with none, the layout's strips, peek and preset
// prompt, and the centre pane (no project, the overview with its poster and
// its create-novel prompt, the planning form, the empty states, a character).
#include "app/kinds/kind_workspace_screens.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/daos/character_dao.h"
#include "features/explorer/application/focus_explorer_asset.h"
#include "features/workspace/presentation/create_novel_dialog.h"
#include "features/workspace/presentation/global_search_sheet.h"
#include "features/workspace/presentation/save_layout_preset_dialog.h"
#include "features/workspace/presentation/workspace_layout_shell.h"
#include "features/workspace/presentation/workspace_panel.h"
#include "features/workspace_contract/application/layout_controller.h"
#include "features/workspace_contract/application/workspace_section_controller.h"
#include "project_store/selection/selection_controller.h"
#include "projects/overview_sample.h"
#include "shell/shell_tour_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zelk::testing {
namespace {

// Supplies the scenes of the workspace tour: each has a name and a function that makes its widget,
// and many add a ready check or a step that puts things back afterwards. The ready checks also do
// the work, one action per call: they seed rows, select, click or type, answer false, and look at
// the result on a later call. Scenes share the tour's container and projects, so a selection,
// section or layout set for one lasts into the next unless it is cleared.
struct WorkspaceTour : ShellTour {
  // Ready once the open workspace shows three named tabs and, with a query,
  // the search sheet has run it.
  std::function<bool(QWidget*)> workspaceWith(const QString& query) {
    // The counter lives on the heap because std::function may be copied and its lambda cannot
    // change its own captures; all copies then share one count.
    auto step = std::make_shared<int>(0);
    return [this, query, step](QWidget* root) {
      const auto value = container->read(projectSessionProvider);
      // Two things can be absent: the provider may have no value yet, and its value may be a null
      // session. Both end as null here.
      const std::shared_ptr<ProjectSession> session = value.valueOrNull() ? *value.valueOrNull() : nullptr;
      if (session == nullptr || root->findChild<QWidget*>(QStringLiteral("top-bar-search")) == nullptr) return false;
      if (*step == 0) {
        // Ignoring case, "ar" occurs in the first three names (Varn, Harbour, Arcana) and "zzz" in
        // none.
        const char* const assets[][3] = {{"tour-c1", "Ilse Varn", "character"},
                                         {"tour-e1", "Harbour of Arrow Reeds", "environment"},
                                         {"tour-p1", "Tidal Arcana", "powerSystem"},
                                         {"tour-c2", "Wren of the Salt Roads", "character"}};
        for (const auto& [id, name, type] : assets) {
          // Several scenes run this step on the same project, so the rows may be there already; OR
          // IGNORE keeps the repeat from failing on the id.
          session->database().execute(
              QStringLiteral("INSERT OR IGNORE INTO assets (id, project_id, name, type, created_at, updated_at) "
                             "VALUES (?, ?, ?, ?, 0, 0)"),
              {id, project, name, type});
        }
        for (const auto& [id, name, type] : assets) {
          // This asset is in the project but never selected, so it gets no tab: three tabs from
          // four rows.
          if (QLatin1String(id) == "tour-c2") continue;
          // Each type in the table must be a name that assetTypeFromName() knows, since its
          // optional is dereferenced here.
          container->notifier(selectionProvider)
              ->select(SelectionModel{id, *assetTypeFromName(QString::fromUtf8(type)), project});
        }
        *step = 1;
        return false;
      }
      if (query.isEmpty()) return true;
      auto* sheet = root->findChild<GlobalSearchSheet*>();
      if (*step == 1) {
        root->findChild<QAbstractButton*>(QStringLiteral("top-bar-search"))->click();
        *step = 2;
        // The sheet was looked up before this click, so only a later call can find it.
        return false;
      }
      if (sheet == nullptr) return false;
      if (*step == 2) {
        sheet->field()->setText(query);
        root->findChild<QPushButton*>(QStringLiteral("global-search-button"))->click();
        *step = 3;
        // From 3 on the counter counts turns: without hits, later calls raise it to 4, 5, 6, 7 and
        // 8 and answer false, and the one that reaches 9 is ready. A hit is ready at once.
        return false;
      }
      // Nothing found leaves the prompt: a few turns for the search to end.
      return !sheet->hits().isEmpty() || ++*step > 8;
    };
  }

  // Ready once the shell's project is open and `arrange`, run on its layout
  // shell, says the layout is set.
  std::function<bool(QWidget*)> layoutArranged(std::function<bool(QWidget*)> arrange) {
    // shellOpen() is called once, when the scene is made, and the same check is then used on each
    // call.
    return [open = shellOpen(project), arrange](QWidget* root) {
      WorkspaceLayoutShell* shell = nullptr;
      for (auto* candidate : root->findChildren<WorkspaceLayoutShell*>()) {
        if (candidate->isVisible()) shell = candidate;
      }
      // The order matters: `arrange` toggles and clicks, so it must not run before the project is
      // open and a visible layout shell is found.
      return open(root) && shell != nullptr && arrange(shell);
    };
  }

  // The centre pane over a project with a novel, two characters, a faction
  // and four eras; `arrange` sets the selection or section it shows.
  std::function<QWidget*()> pane(std::function<void(const QString&)> arrange) {
    return [this, arrange]() -> QWidget* {
      // The package is made by the first pane that is shown, and the later panes use it again.
      if (m_paneProject.isEmpty()) m_paneProject = createPackage().projectId();
      const auto session = open(m_paneProject);
      // Seeds only a project without assets, so the sample goes in once however many panes are
      // made.
      if (session->database().assetDao().countByProject(m_paneProject) == 0) {
        seedOverviewSample(session->database(), m_paneProject);
      }
      // Clears what an earlier scene left in the shared container. `arrange` has to come after
      // this, or its own selection would be wiped.
      container->notifier(selectionProvider)->clear();
      container->notifier(workspaceIntentProvider)->set(std::nullopt);
      if (arrange) arrange(m_paneProject);
      return new WorkspacePanel(*container, defaultWorkspaceScreens());
    };
  }
  // Focuses a kind of asset without selecting one, which brings up the empty state or the create
  // form of that kind.
  std::function<QWidget*()> paneFocused(AssetType type) {
    return pane([this, type](const QString& id) { container->notifier(selectionProvider)->focusWorkspace(id, type); });
  }

 private:
  QString m_paneProject;
};

bool panePosterShown(QWidget* root) { return posterWordsShown(root->findChild<ProjectOverviewPoster*>()); }

QWidget* paneWithoutProject() {
  // A container of its own, rooted in a fresh folder: the tour's container may have a project
  // open.
  auto folder = std::make_shared<QTemporaryDir>();
  auto providers = std::make_shared<ProviderContainer>(std::vector<ProviderOverride>{
      projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(folder->path()))});
  auto* panel = new WorkspacePanel(*providers, defaultWorkspaceScreens());
  // The lambda does nothing but own: the connection keeps the container and the folder alive after
  // this function returns and drops them with the panel, when QTemporaryDir removes its folder.
  QObject::connect(panel, &QObject::destroyed, [providers, folder] {});
  return panel;
}

std::vector<TourScene> workspaceScenes(WorkspaceTour& tour) {
  const QString project = tour.project;
  const auto resetLayout = [&tour] { tour.container->notifier(layoutProvider)->setLayout(PanelLayout::defaults()); };
  // Shared by the ready check and the closing step of one scene. The QPointer turns null when the
  // dialog is deleted, so neither touches a dead one.
  auto novel = std::make_shared<QPointer<CreateNovelDialog>>();
  return {
      {"workspace-tabs", tour.shellFor(project), tour.workspaceWith(QString())},
      {"global-search-results", tour.shellFor(project), tour.workspaceWith(QStringLiteral("ar"))},
      {"global-search-none", tour.shellFor(project), tour.workspaceWith(QStringLiteral("zzz"))},
      // Both panels as strips, the explorer's peek, and the preset save prompt.
      {"layout-focus-mode", tour.shellFor(project), tour.layoutArranged([&tour](QWidget*) {
         // Set on one call, seen on the next: a restore in between sets it again.
         const bool done = tour.container->read(layoutProvider).isFocusMode();
         // The call that toggles still returns the old value, false; only a call that finds focus
         // mode already on is ready.
         if (!done) tour.container->notifier(layoutProvider)->toggleFocusMode();
         return done;
       }),
       resetLayout},
      {"layout-peek", tour.shellFor(project), tour.layoutArranged([&tour](QWidget* shell) {
         // Read before acting, so the call that clicks the strip answers false and a later one
         // sees the peek. Once the peek is open the strip is not clicked again.
         const bool done = qobject_cast<WorkspaceLayoutShell*>(shell)->peekSide().has_value();
         tour.container->notifier(layoutProvider)->collapseLeft();
         auto* strip = shell->findChild<QWidget*>(QStringLiteral("collapsed-panel-explorer"));
         if (!done && strip != nullptr && strip->isVisible()) {
           QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rect().center());
         }
         return done;
       }),
       resetLayout},
      {"layout-preset-save-dialog",
       [] {
         auto* dialog = new SaveLayoutPresetDialog;
         dialog->field()->setText(QStringLiteral("Wide writing"));
         return dialogInFrame(dialog);
       }},
      // The centre pane.
      {"workspace-centre-no-project", [] { return paneWithoutProject(); }},
      {"workspace-centre-overview", tour.pane({}), panePosterShown},
      {"workspace-centre-create-novel-dialog", tour.pane({}),
       [novel](QWidget* root) {
         if (*novel == nullptr) *novel = root->findChild<CreateNovelDialog*>();
         if (*novel != nullptr) {
           if ((*novel)->isVisible() && (*novel)->field()->text().isEmpty()) {
             (*novel)->field()->setText(QStringLiteral("Lintang Senja"));
           }
           return (*novel)->isVisible();
         }
         auto* create = root->findChild<QAbstractButton*>(QStringLiteral("project-overview-create-novel"));
         // Clicks only when the poster is complete, so the overview behind the dialog is finished
         // too. The dialog is then looked for on the next call.
         if (panePosterShown(root) && create != nullptr && create->isVisible()) create->click();
         return false;
       },
       [novel] {
         if (*novel != nullptr) (*novel)->reject();
       }},
      {"workspace-centre-planning",
       tour.pane([&tour](const QString&) {
         tour.container->notifier(workspaceSectionProvider)->activate(WorkspaceKind::novel, QStringLiteral("Planning"));
       }),
       [](QWidget*) { return true; },
       [&tour] {
         // pane() clears the selection and the intent but not the section, so without this the
         // later novel panes would still be on Planning.
         tour.container->notifier(workspaceSectionProvider)
             ->activate(WorkspaceKind::novel, QStringLiteral("Manuscript"));
       }},
      {"workspace-centre-create-character", tour.paneFocused(AssetType::character)},
      {"workspace-centre-create-location", tour.paneFocused(AssetType::environment)},
      {"workspace-centre-creature-empty", tour.paneFocused(AssetType::creature),
       [](QWidget* root) { return root->findChild<QWidget*>(QStringLiteral("creature-empty-create")) != nullptr; }},
      {"workspace-centre-character",
       tour.pane([&tour](const QString& id) {
         // pane() has opened the project before it calls this, so the session is there to read.
         const auto session = *tour.container->read(projectSessionProvider).valueOrNull();
         // Takes the first character returned, so the sample must hold at least one.
         const QString ilse = session->database().characterDao().getAllCharacters(id).front().assetId();
         tour.container->notifier(selectionProvider)->select(SelectionModel{ilse, AssetType::character, id});
       }),
       [](QWidget* root) {
         auto* remove = root->findChild<QWidget*>(QStringLiteral("workspace-header-delete"));
         // Delete is enabled only after the character has loaded, which makes it the sign that the
         // header is complete.
         return remove != nullptr && remove->isEnabled();
       },
       [&tour] { tour.container->notifier(selectionProvider)->clear(); }},
  };
}

// Constructing this object at program start is what hands over the scenes; nothing else here
// refers to it by name.
const TourScenes<WorkspaceTour> kWorkspace("workspace", workspaceScenes);

}  // namespace
}  // namespace zelk::testing
