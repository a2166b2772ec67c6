// Creating assets from the explorer: every kind lands in its group, in the
// open project's package, and is selected (a write of the fold holding the
// owner's gate meanwhile keeps the create waiting, not the window); a blank
// name keeps the dialog open; a project closed meanwhile gets nothing; a
// failing service shows the notice and selects nothing.
#include "core/async/launch.h"
#include "core/platform/file_system.h"
#include "database/project/project_database.h"
#include "features/assets/application/project_assets_provider.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/explorer/application/project_sidebar_module_preferences_service.h"
#include "features/explorer/presentation/create_explorer_asset.h"
#include "features/workspace_contract/application/explorer_create_services.h"
#include "features/workspace_contract/application/layout_controller.h"
#include "project_store/persistence/project_session.h"
#include "support/fold_write_hold.h"
#include "workspace/explorer_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;

class ExplorerCreateTest : public testing::ExplorerTest {
 protected:
  // Presses the explorer's own create button and returns the dialog, or null when none became
  // visible; callers check that before using it.
  QDialog* startCreate() {
    find<QToolButton>(QStringLiteral("explorer-create-asset"))->click();
    drainEvents();
    return dialog(QStringLiteral("create-asset-dialog"));
  }

  // Picks an entry by its visible text. findText gives -1 for an unknown text, which would clear
  // the box if it were passed on, hence the check before the index is set.
  static void choose(QDialog* form, const QString& box, const QString& text) {
    auto* combo = form->findChild<QComboBox*>(box);
    ASSERT_NE(combo, nullptr) << box.toStdString();
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
  }

  // Types the name and presses create, then drains events so that the work started by the click
  // can run. Whether the dialog closes is left to the caller to check.
  static void submit(QDialog* form, const QString& name) {
    form->findChild<QLineEdit*>(QStringLiteral("create-asset-name"))->setText(name);
    form->findChild<QPushButton*>(QStringLiteral("create-asset-create"))->click();
    drainEvents();
  }

  // Reads the database file directly and not through the session, so a test sees what was really
  // stored. Trimming drops the line end, which makes an empty result an empty string.
  static QString query(const ProjectPackage& package, const QString& sql) {
    return testing::sqliteShell(package.databaseFile(), sql).trimmed();
  }
};

// What one kind is expected to leave behind: its entry in the type box, its stored type, its
// explorer group, its own table row and its folder.
struct KindCase {
  const char* label;
  const char* type;
  const char* group;
  // The kind's own row of the new id; "" for kinds with only an asset row.
  const char* kindSql;
  // Folder name under the package's assets; "" skips the folder check.
  const char* folder;
};

class ExplorerCreateKinds : public ExplorerCreateTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ExplorerCreateKinds, CreatesListsAndSelectsTheAsset) {
  const KindCase& c = GetParam();
  const ProjectPackage package = createPackage();
  // Every optional group on, so each kind has its group.
  ProjectSidebarModulePreferences everything;
  everything.weapons = everything.storyItems = true;
  // Written before the project is opened, so the groups are on from the first showing of the
  // explorer.
  fs::writeFileSynced(ProjectSidebarModulePreferencesService::fileOf(package), everything.toFileText());
  restart();
  const std::shared_ptr<ProjectSession> session = open(package.projectId());
  showExplorer();
  // The other lists of the project's things, already read once and kept
  // alive as their screens keep them: the pickers' and the asset library's
  // assets, and the dashboard's counts.
  const ProviderSubscription assetsShown = container->listen(projectAssetsProvider, [](const auto&) {});
  const ProviderSubscription countsShown = container->listen(dashboardSnapshotProvider, [](const auto&) {});
  const auto assetIds = [&] {
    QStringList ids;
    const AsyncValue<std::vector<db::Asset>> assets = container->read(projectAssetsProvider);
    if (assets.valueOrNull() != nullptr) {
      for (const db::Asset& asset : *assets.valueOrNull()) ids << asset.id();
    }
    return ids;
  };
  // Gives -1 while the counts are loading, failed or without a snapshot, so that 0 means a loaded
  // and empty project.
  const auto assetCount = [&]() -> std::int64_t {
    const auto counts = container->read(dashboardSnapshotProvider);
    return counts.valueOrNull() != nullptr && counts.valueOrNull()->has_value() ? (*counts.valueOrNull())->assets : -1;
  };
  // Both lists must have loaded before the create. Otherwise the checks at the end could pass
  // through a first read that happens late, without the lists ever having been refreshed.
  ASSERT_TRUE(testing::waitUntil([&] { return assetCount() == 0 && container->read(projectAssetsProvider).hasValue(); }));

  QDialog* form = startCreate();
  ASSERT_NE(form, nullptr);
  choose(form, QStringLiteral("create-asset-type"), QLatin1String(c.label));
  // Looks for the name without its outer spaces, so a name stored as typed gives an empty id here.
  // It is run anew on each call, which lets it serve both while the write is held and afterwards.
  const auto createdId = [&] {
    return query(package, QStringLiteral("SELECT id FROM assets WHERE name = 'Kulit Naga' AND type = '%1' "
                                         "AND project_id = '%2';")
                              .arg(QLatin1String(c.type), package.projectId()));
  };
  {
    // A write of the fold holding the owner's gate keeps the create
    // waiting, not the window.
    testing::FoldWriteHold fold(session->database());
    submit(form, QStringLiteral("  Kulit Naga  "));
    // submit has returned by now. If the hold is over already, the click blocked until the other
    // write was done.
    EXPECT_TRUE(fold.holding()) << "the create held the window until the fold's write ended";
    // Nothing may be stored while the gate is held.
    EXPECT_EQ(createdId(), QString());
    fold.release();
  }
  EXPECT_EQ(dialog(QStringLiteral("create-asset-dialog")), nullptr);

  // After the release the create goes on by itself, so its row is waited for and not expected at
  // once.
  ASSERT_TRUE(testing::waitUntil([&] { return !createdId().isEmpty(); }));
  const QString id = createdId();
  ASSERT_FALSE(id.isEmpty()) << "the name is stored trimmed";
  EXPECT_EQ(selected(), id + QLatin1Char(':') + QLatin1String(c.type));
  if (*c.kindSql != '\0') {
    // The kind's query counts rows of the new id. For a character it joins profile, base mode and
    // override, so a missing part gives 0 and a doubled one gives 2 or more; 1 means each is there
    // once.
    EXPECT_EQ(query(package, QString::fromUtf8(c.kindSql).arg(id)), QStringLiteral("1"));
  }
  if (*c.folder != '\0') {
    EXPECT_TRUE(
        QDir(package.root() + QStringLiteral("/assets/") + QLatin1String(c.folder) + QLatin1Char('/') + id).exists());
  }
  ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("explorer-row-") + id) != nullptr; }));
  auto* row = find<ExplorerRow>(QStringLiteral("explorer-row-") + id);
  EXPECT_TRUE(row->rowStyle().selected);
  // Having a row is not enough: it must sit inside the group of its kind.
  EXPECT_TRUE(find(QStringLiteral("explorer-group-") + QLatin1String(c.group))->isAncestorOf(row));
  EXPECT_TRUE(testing::waitUntil([&] { return assetIds().contains(id); })) << "pickers and asset library";
  EXPECT_TRUE(testing::waitUntil([&] { return assetCount() == 1; })) << "dashboard counts";
}

// The group key can differ from the stored type: a prop is listed under "story-items" and a weapon
// under "weapons". Armor and accessories have neither a table nor a folder to check, so both
// fields are empty.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ExplorerCreateKinds,
    ::testing::Values(
        KindCase{"Character", "character", "character",
                 "SELECT COUNT(*) FROM characters c JOIN character_identity_profiles p ON p.character_id = "
                 "c.asset_id JOIN character_modes m ON m.character_id = c.asset_id AND m.name = 'Base Mode' "
                 "JOIN character_mode_identity_overrides o ON o.mode_id = m.id "
                 "WHERE c.asset_id = '%1' AND c.display_name = 'Kulit Naga';",
                 "characters"},
        KindCase{"Wardrobe", "wardrobe", "wardrobe", "SELECT COUNT(*) FROM wardrobes WHERE asset_id = '%1';",
                 "wardrobe"},
        KindCase{"Weapon", "weapon", "weapons", "SELECT COUNT(*) FROM weapons WHERE asset_id = '%1';", "weapons"},
        KindCase{"Item / Prop", "prop", "story-items",
                 "SELECT COUNT(*) FROM props p JOIN prop_specifications s ON s.prop_id = p.asset_id "
                 "WHERE p.asset_id = '%1' AND p.category = 'other';",
                 "props"},
        KindCase{"Armor", "armor", "armor", "", ""}, KindCase{"Accessory", "accessory", "accessories", "", ""},
        KindCase{"Environment", "environment", "environment",
                 "SELECT COUNT(*) FROM environments WHERE asset_id = '%1';", "environments"},
        KindCase{"Creature / Companion", "creature", "creature",
                 "SELECT COUNT(*) FROM creatures WHERE asset_id = '%1' AND category = 'animal';", "creatures"}),
    [](const ::testing::TestParamInfo<KindCase>& info) {
      // GoogleTest puts this behind the test's name and accepts letters, digits and underscores,
      // each name once. The stored types meet that, while a label such as "Item / Prop" would not.
      std::string name = info.param.type;
      return name;
    });

// A project without a modules file shows the groups of what it holds: the
// first weapon, wardrobe item or prop turns its group on at once, with the
// new item in it and selected, not at the next start.
TEST_F(ExplorerCreateTest, TheFirstItemOfAKindWhoseGroupWasOffShowsAtOnce) {
  const ProjectPackage package = openWithExplorer();
  const struct {
    const char* label;
    const char* type;
    const char* group;
  } kinds[] = {{"Weapon", "weapon", "weapons"}, {"Wardrobe", "wardrobe", "wardrobe"},
               {"Item / Prop", "prop", "story-items"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.label);
    // Checked in each round, as the rounds share one project: the kinds created before must not
    // have turned this group on as well.
    ASSERT_EQ(find(QStringLiteral("explorer-group-") + QLatin1String(kind.group)), nullptr) << structure().toStdString();
    QDialog* form = startCreate();
    ASSERT_NE(form, nullptr);
    choose(form, QStringLiteral("create-asset-type"), QLatin1String(kind.label));
    submit(form, QStringLiteral("Pedang Angin"));
    // The type is enough to find the row, since each round adds the first asset of its type. The
    // name is the same in all three.
    const QString id = query(package, QStringLiteral("SELECT id FROM assets WHERE type = '%1';").arg(kind.type));
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("explorer-row-") + id) != nullptr; }))
        << structure().toStdString();
    auto* row = find<ExplorerRow>(QStringLiteral("explorer-row-") + id);
    EXPECT_TRUE(find(QStringLiteral("explorer-group-") + QLatin1String(kind.group))->isAncestorOf(row));
    EXPECT_TRUE(row->rowStyle().selected);
  }
}

TEST_F(ExplorerCreateTest, ANovelGetsItsFirstChapterAndSceneAndTakesTheExplorersRoom) {
  const ProjectPackage package = openWithExplorer();
  QDialog* form = startCreate();
  ASSERT_NE(form, nullptr);
  choose(form, QStringLiteral("create-asset-type"), QStringLiteral("Story"));
  submit(form, QStringLiteral("Lintang"));
  const QString id = query(package, QStringLiteral("SELECT id FROM assets WHERE type = 'story';"));
  EXPECT_EQ(selected(), id + QStringLiteral(":story"));
  // Chapter and scene titles are joined by a slash. A second chapter with a scene, or a second
  // scene, would add another line to the result and fail the comparison.
  EXPECT_EQ(query(package, QStringLiteral("SELECT c.title || '/' || s.title FROM story_chapters c JOIN story_scenes s "
                                          "ON s.chapter_id = c.id WHERE c.story_id = '%1';")
                               .arg(id)),
            QStringLiteral("Chapter 1/Scene 1"));
  const QDir folder(package.root() + QStringLiteral("/assets/stories/") + id);
  // Sorted by name, so the expected list is in alphabetical order and an extra folder fails too.
  EXPECT_EQ(folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"attachments", "exports", "references", "scene_art", "storyboards"}));
  // Creating the story folds the left side of the layout away.
  EXPECT_TRUE(container->read(layoutProvider).leftCollapsed);
}

TEST_F(ExplorerCreateTest, ABlankNameKeepsTheDialogOpenAndTheCreatureRoleIsKept) {
  const ProjectPackage package = openWithExplorer();
  QDialog* form = startCreate();
  ASSERT_NE(form, nullptr);
  // The box exists from the start and is just hidden for other types. isVisibleTo asks whether it
  // would show within the form, whatever the state of the window around it.
  QWidget* role = form->findChild<QComboBox*>(QStringLiteral("create-asset-creature-role"));
  EXPECT_FALSE(role->isVisibleTo(form)) << "no creature role for a character";
  choose(form, QStringLiteral("create-asset-type"), QStringLiteral("Creature / Companion"));
  EXPECT_TRUE(role->isVisibleTo(form));
  choose(form, QStringLiteral("create-asset-creature-role"), QStringLiteral("Dragon"));
  // Away to another type and back keeps the chosen role.
  choose(form, QStringLiteral("create-asset-type"), QStringLiteral("Weapon"));
  EXPECT_FALSE(role->isVisibleTo(form));
  choose(form, QStringLiteral("create-asset-type"), QStringLiteral("Creature / Companion"));

  // Spaces count as no name.
  submit(form, QStringLiteral("   "));
  // The same dialog must still be there, not a new one opened in its place, since the second
  // submit uses the form and the role chosen in it.
  EXPECT_EQ(dialog(QStringLiteral("create-asset-dialog")), form);
  EXPECT_EQ(query(package, QStringLiteral("SELECT COUNT(*) FROM assets;")), QStringLiteral("0"));
  submit(form, QStringLiteral("Naga Api"));
  // "Dragon" was chosen before the change of type and before the refused submit, so finding
  // "dragon" here shows that it outlasted both.
  EXPECT_EQ(query(package, QStringLiteral("SELECT category FROM creatures WHERE name = 'Naga Api';")),
            QStringLiteral("dragon"));
}

TEST_F(ExplorerCreateTest, AFixedTypeShowsNoTypeChoice) {
  openWithExplorer();
  // Launched and not waited for: the dialog it opens is answered further down, by the reject, so
  // waiting here would keep the test from getting there.
  async::launch(createExplorerAsset(find(QStringLiteral("explorer-panel")), *container, AssetType::creature));
  drainEvents();
  QDialog* form = dialog(QStringLiteral("create-asset-dialog"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("create-asset-type")), nullptr);
  EXPECT_TRUE(form->findChild<QComboBox*>(QStringLiteral("create-asset-creature-role"))->isVisibleTo(form));
  // Ends the dialog, and the drain after it lets the launched task finish before the fixture is
  // taken down.
  form->reject();
  drainEvents();
}

TEST_F(ExplorerCreateTest, NothingIsCreatedWhenTheProjectClosedMeanwhile) {
  const ProjectPackage package = openWithExplorer();
  QDialog* form = startCreate();
  ASSERT_NE(form, nullptr);
  // The project closes between the opening of the dialog and its submit, which leaves the form on
  // screen with no project behind it.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  submit(form, QStringLiteral("Ayu"));
  // The package is still on disk after closing, so its file can show that no asset was added.
  EXPECT_EQ(query(package, QStringLiteral("SELECT COUNT(*) FROM assets;")), QStringLiteral("0"));
  EXPECT_EQ(selected(), QStringLiteral("-"));
}

// Fails as a full disk would, before anything is written.
class FailingCharacters final : public CharacterCreateService {
 public:
  QString create(ProjectDatabase&, const ProjectPackage&, const QString&, const QString&) override {
    throw FileSystemException(FileSystemErrorKind::NoSpace, QStringLiteral("mkdir"), QStringLiteral("assets"),
                              QStringLiteral("full"));
  }
};

TEST_F(ExplorerCreateTest, AFailedCreationShowsTheNoticeAndSelectsNothing) {
  // Takes the default services from a container made just for this and swaps one of them, so the
  // other kinds keep their real service.
  ExplorerCreateServices services = ProviderContainer().read(explorerCreateServicesProvider);
  services.characters = std::make_shared<FailingCharacters>();
  openWithExplorer({explorerCreateServicesProvider.overrideWithValue(services)});
  QDialog* form = startCreate();
  ASSERT_NE(form, nullptr);
  // No type is chosen because the dialog starts on a character, the kind whose service fails.
  submit(form, QStringLiteral("Ayu"));
  EXPECT_EQ(notice(), QStringLiteral("Aset gagal dibuat. Periksa akses penyimpanan dan coba lagi."));
  EXPECT_EQ(selected(), QStringLiteral("-"));
}

// Calls the service directly, without the dialog, to see what a create that fails halfway leaves
// behind. The first weapon is made before the trigger exists and has to survive; the second must
// vanish whole.
TEST_F(ExplorerCreateTest, AFailedWriteLeavesNeitherRowsNorFolder) {
  const ProjectPackage package = openWithExplorer();
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = container->read(projectSessionProvider);
  // Two checks: the session has been loaded, and it is not the null that stands for no open
  // project.
  ASSERT_TRUE(sessions.valueOrNull() != nullptr && *sessions.valueOrNull());
  ProjectDatabase& database = (*sessions.valueOrNull())->database();
  const auto assets = container->read(explorerCreateServicesProvider).productionAssets;
  const QString id = assets->createWeapon(
      database, package, QStringLiteral("Keris"), package.projectId());
  // The kind's row is refused after the asset row and the folder were made.
  write(package,
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON weapons BEGIN SELECT RAISE(ABORT, 'full'); END;"));
  EXPECT_ANY_THROW(assets->createWeapon(database, package, QStringLiteral("Tombak"), package.projectId()));
  // The asset row of "Tombak" went in before the refused one, so its absence shows that both were
  // undone together.
  EXPECT_EQ(query(package, QStringLiteral("SELECT group_concat(name) FROM assets;")), QStringLiteral("Keris"));
  // The folder is no part of the database's rollback and has to be removed separately; the one
  // left belongs to "Keris".
  EXPECT_EQ(QDir(package.root() + QStringLiteral("/assets/weapons")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{id});
}

}  // namespace
}  // namespace zelk
