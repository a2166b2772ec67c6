// The centre pane: header and section strip follow what is shown, the
// section strip and the document menu store the section, and the resolver's
// screens receive the sections the presentations resolve to.
#include "app/kinds/kind_workspace_screens.h"
#include "centre_fixture.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/characters.h"
#include "features/workspace/presentation/workspace_header.h"
#include "features/workspace/presentation/workspace_resolver.h"
#include "features/workspace/presentation/workspace_sections.h"
#include "features/worldbuilding/presentation/worldbuilding_body.h"

#include <QAbstractButton>
#include <QMenu>
#include <QToolButton>

namespace zelk {
namespace {

using testing::drainEvents;
using testing::waitUntil;

// Shows a WorkspacePanel and checks it from two sides: the titles, tabs and buttons on show, and
// `built`, the record of screens the resolver asked for with their asset and section. The tests
// change the selection, the stored section or the open project, by provider or by click, and then
// compare both sides. The helpers here read the section strip and skip its hidden tabs. The last
// test uses the app's real screens instead of the recording ones and compares widgets.
class WorkspacePanelTest : public testing::CentreTest {
 protected:
  // isHidden() asks about the tab itself, where isVisible() would also be false for a tab whose
  // parent is not on show. The tests compare the order too, which is the order of the strip's
  // children.
  QStringList tabs() {
    QStringList labels;
    for (auto* tab : panel->sections()->findChildren<WorkspaceSectionTab*>()) {
      if (!tab->isHidden()) labels << tab->text();
    }
    return labels;
  }
  // Gives a list and not one label, so that no checked tab and two checked tabs can both be told
  // from the normal case.
  QStringList checkedTabs() {
    QStringList labels;
    for (auto* tab : panel->sections()->findChildren<WorkspaceSectionTab*>()) {
      if (!tab->isHidden() && tab->isChecked()) labels << tab->text();
    }
    return labels;
  }
  QToolButton* deleteButton() { return find<QToolButton>(QStringLiteral("workspace-header-delete")); }
  // The id comes from the name, "Ilse Varn" giving "ilse-varn", so names that differ only in case
  // would collide. The asset row and the character row share that id.
  QString characterRow(const QString& name) {
    const QString id = name.toLower().replace(' ', '-');
    const DateTime now = DateTime::utcFromFields(2026, 1, 1);
    session->database().insert(db::AssetsCompanion::insert(id, projectId, name, "character", now, now));
    session->database().insert(db::CharactersCompanion::insert(id, projectId, name));
    return id;
  }
  // An empty string when no screen was built, so a comparison fails in the ordinary way instead of
  // calling back() on an empty vector.
  QString lastSection() { return built.empty() ? QString() : built.back().section; }
};

TEST_F(WorkspacePanelTest, WithoutAProjectTheNovelHeaderAndTheOpenProjectPromptShow) {
  showPanel();
  EXPECT_EQ(text("workspace-header-title"), QStringLiteral("Novel Workspace"));
  EXPECT_EQ(tabs(), QStringList({"Manuscript", "Planning"}));
  EXPECT_EQ(checkedTabs(), QStringList({"Manuscript"}));
  EXPECT_NE(shown(QStringLiteral("workspace-document-actions")), nullptr);
  EXPECT_EQ(text("workspace-empty-title"), QStringLiteral("Workspace"));
  EXPECT_EQ(text("workspace-empty-hint"),
            QStringLiteral("Buka proyek untuk bekerja di Novel, Character, atau Worldbuilding."));
  EXPECT_EQ(panel->resolver(), nullptr);

  // A selection left over without a project still sets the presentation.
  container->notifier(selectionProvider)->select(SelectionModel{"c9", AssetType::character, QStringLiteral("gone")});
  drainEvents();
  EXPECT_EQ(text("workspace-header-title"), QStringLiteral("Character"));
  // value(0) gives an empty string for an empty list, where at(0) would be out of range; a missing
  // strip then fails this check and not the process.
  EXPECT_EQ(tabs().value(0), QStringLiteral("Overview"));
  EXPECT_EQ(text("workspace-empty-title"), QStringLiteral("Workspace"));
  EXPECT_TRUE(built.empty()) << "no resolver runs without a project";

  // Opening a project brings the resolver; the foreign selection counts as none.
  openProject();
  drainEvents();
  ASSERT_NE(panel->resolver(), nullptr);
  EXPECT_EQ(panel->resolver()->shown()->screen, WorkspaceScreen::projectOverview);
  EXPECT_EQ(text("workspace-header-project"), QStringLiteral("Saga"));
  // The prompt has to go once the project is open: "<hidden>" is what text() answers for a label
  // that is not on show.
  EXPECT_EQ(text("workspace-empty-title"), QStringLiteral("<hidden>"));
}

TEST_F(WorkspacePanelTest, CharacterHeaderShowsNameStarAndDeleteOnlyOnceLoaded) {
  openProject();
  std::vector<std::pair<QString, QString>> deletions;
  WorkspaceScreens screens = recordingScreens();
  // Records the request instead of deleting, so the character is still there for the checks after
  // the click.
  screens.deleteCharacter = [&](QWidget*, ProviderContainer&, const QString& project, const QString& id) {
    deletions.emplace_back(project, id);
  };
  // Built by hand rather than with showPanel(), because the changed set of screens has to be
  // passed in.
  panel = window.show(new WorkspacePanel(*container, screens));
  drainEvents();
  EXPECT_EQ(text("workspace-header-project"), QStringLiteral("Saga"));
  EXPECT_FALSE(deleteButton()->isVisible()) << "only characters can be deleted here";

  // Focused on characters with none selected.
  focus(AssetType::character);
  EXPECT_EQ(text("workspace-header-title"), QStringLiteral("Character"));
  EXPECT_EQ(text("workspace-header-project"), QStringLiteral("<hidden>")) << "no project name for characters";
  EXPECT_EQ(tabs().value(0), QStringLiteral("Overview"));
  EXPECT_EQ(find(QStringLiteral("workspace-header-favorite")), nullptr);
  EXPECT_TRUE(deleteButton()->isVisible());
  EXPECT_FALSE(deleteButton()->isEnabled());
  EXPECT_NE(shown(QStringLiteral("create-first-character")), nullptr);

  // A character that does not load: no name, Delete stays disabled.
  select(QStringLiteral("missing"), AssetType::character);
  // The star needs only a selected id, while the name and an enabled Delete need the loaded
  // character: here the first is present and the other two are not.
  EXPECT_NE(shown(QStringLiteral("workspace-header-favorite")), nullptr);
  EXPECT_EQ(text("workspace-header-character"), QStringLiteral("<hidden>"));
  EXPECT_FALSE(deleteButton()->isEnabled());

  const QString ilse = characterRow(QStringLiteral("Ilse Varn"));
  select(ilse, AssetType::character);
  // The row is loaded some time after the selection. Delete becoming enabled marks the end of
  // that, so the name can be checked below without another wait.
  ASSERT_TRUE(waitUntil([&] { return deleteButton()->isEnabled(); }));
  EXPECT_EQ(text("workspace-header-title"), QStringLiteral("Character"));
  EXPECT_EQ(text("workspace-header-character"), QStringLiteral("Ilse Varn"));
  EXPECT_EQ(text("workspace-header-favorite"), ilse) << "the star is the one for this character";
  deleteButton()->click();
  ASSERT_EQ(deletions.size(), 1u);
  // The project comes first and the character second, in the order the callback receives them.
  EXPECT_EQ(deletions.front(), std::make_pair(projectId, ilse));
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(built.back().screen, QStringLiteral("CharacterWorkspaceScreen"));
  EXPECT_EQ(built.back().assetId, ilse);
  EXPECT_EQ(built.back().section, QStringLiteral("Overview"));
}

TEST_F(WorkspacePanelTest, TabsAndTheDocumentMenuStoreTheSectionTheStoryReceives) {
  openProject();
  showPanel();
  select(QStringLiteral("s1"), AssetType::story);
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(built.back().screen, QStringLiteral("StoryWorkspaceScreen"));
  EXPECT_EQ(lastSection(), QStringLiteral("Manuscript"));

  // The next three checks follow the click along its path: the section stored for the novel kind,
  // the tab that is checked, and the section the story screen is given.
  shown<WorkspaceSectionTab>(QStringLiteral("workspace-section-Planning"))->click();
  drainEvents();
  EXPECT_EQ(container->read(workspaceSectionProvider).sectionOf(WorkspaceKind::novel), QStringLiteral("Planning"));
  EXPECT_EQ(checkedTabs(), QStringList({"Planning"}));
  EXPECT_EQ(lastSection(), QStringLiteral("Planning"));

  QMenu* menu = shown<QToolButton>(QStringLiteral("workspace-document-actions"))->menu();
  QStringList entries;
  for (QAction* action : menu->actions()) entries << action->text();
  // The whole list is compared, so a missing, extra or reordered menu entry fails.
  EXPECT_EQ(entries, WorkspaceSections::kDocumentActions);
  menu->findChild<QAction*>(QStringLiteral("workspace-document-Export"))->trigger();
  drainEvents();
  EXPECT_EQ(text("workspace-header-title"), QStringLiteral("Novel Workspace"));
  EXPECT_TRUE(checkedTabs().isEmpty()) << "no tab carries Export";
  // The section reaches the story screen as it is, although the strip has no tab to check for it.
  EXPECT_EQ(lastSection(), QStringLiteral("Export"));

  // The story workspace asks for sections through the callback it was given.
  ASSERT_TRUE(sectionCallback);
  // Unlike Export, "Outline" is resolved on the way: strip and screen both end up on Planning.
  sectionCallback(QStringLiteral("Outline"));
  drainEvents();
  EXPECT_EQ(checkedTabs(), QStringList({"Planning"}));
  EXPECT_EQ(lastSection(), QStringLiteral("Planning"));
}

TEST_F(WorkspacePanelTest, WorldAndAssetScreensReceiveTheSectionTheirPresentationShows) {
  openProject();
  showPanel();
  // Stored for the worldbuilding kind before anything of that kind is selected; the faction's
  // screen, built later, has to pick it up.
  activate(WorkspaceKind::worldbuilding, QStringLiteral("Lore Notes"));
  select(QStringLiteral("f1"), AssetType::faction);
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(built.back().screen, QStringLiteral("WorldbuildingBody"));
  EXPECT_EQ(built.back().assetId, QStringLiteral("f1"));
  EXPECT_EQ(built.back().type, AssetType::faction);
  EXPECT_EQ(lastSection(), QStringLiteral("Lore Notes"));

  // "Details" of an environment is no world-collection section.
  activate(WorkspaceKind::worldbuilding, QStringLiteral("Details"));
  // The faction is still selected. The stored "Details" is passed neither to the screen nor to the
  // strip, and both must fall back to the same section.
  EXPECT_EQ(lastSection(), QStringLiteral("Location"));
  EXPECT_EQ(checkedTabs(), QStringList({"Location"}));

  select(QStringLiteral("v1"), AssetType::vehicle);
  EXPECT_EQ(text("workspace-header-title"), QStringLiteral("Asset Workspace"));
  EXPECT_EQ(tabs(), QStringList({"Details"}));
  EXPECT_EQ(built.back().screen, QStringLiteral("SupportingAssetWorkspaceScreen"));
  // The document menu belongs to the novel; an asset workspace must not keep it from an earlier
  // selection.
  EXPECT_EQ(shown(QStringLiteral("workspace-document-actions")), nullptr);

  // A scene has no workspace: the bare overview, no actions, novel tabs.
  const std::size_t before = built.size();
  select(QStringLiteral("sc1"), AssetType::scene);
  EXPECT_EQ(built.size(), before);
  EXPECT_EQ(tabs(), QStringList({"Manuscript", "Planning"}));
  EXPECT_EQ(text("project-overview-title"), QStringLiteral("Novel Workspace"));
  EXPECT_EQ(shown(QStringLiteral("project-overview-create-novel")), nullptr);
  EXPECT_EQ(shown(QStringLiteral("project-overview-search")), nullptr);
}

// With the real worldbuilding body, moving between the world collections of
// one project keeps one body (and what it loaded); an asset workspace
// replaces it.
TEST_F(WorkspacePanelTest, OneWorldbuildingBodyServesTheProjectsCollections) {
  openProject();
  panel = window.show(new WorkspacePanel(*container, defaultWorkspaceScreens()));
  drainEvents();
  select(QStringLiteral("f1"), AssetType::faction);
  // Looked up by its type, since the test needs the widget itself: the same pointer later means
  // the same body.
  auto* body = shown<WorldbuildingBody>(QString());
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->assetId(), QStringLiteral("f1"));

  select(QStringLiteral("f2"), AssetType::faction);
  // Two things are needed together: the body is the same object, and it has moved on to the new
  // asset. Either alone would let a stale or a rebuilt body pass.
  EXPECT_EQ(shown<WorldbuildingBody>(QString()), body);
  EXPECT_EQ(body->assetId(), QStringLiteral("f2"));
  select(QStringLiteral("t1"), AssetType::timeline);
  EXPECT_EQ(shown<WorldbuildingBody>(QString()), body);
  // A timeline is another asset type, yet it must be served by the same body, which changes its
  // type along with its id.
  EXPECT_EQ(body->assetType(), AssetType::timeline);

  select(QStringLiteral("v1"), AssetType::vehicle);
  EXPECT_EQ(shown<WorldbuildingBody>(QString()), nullptr);
}

}  // namespace
}  // namespace zelk
