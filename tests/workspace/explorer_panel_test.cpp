// The explorer's groups and captions with and without a project, the
// module preferences it follows, and the catalogue recovery that
// re-selects within a focused workspace.
#include "core/platform/file_system.h"
#include "features/explorer/application/focus_explorer_asset.h"
#include "features/explorer/application/sidebar_module_preferences_providers.h"
#include "features/workspace_contract/application/explorer_list_providers.h"
#include "workspace/explorer_fixture.h"

#include <QToolButton>

namespace zelk {
namespace {

using testing::drainEvents;

// Checks the explorer panel from outside: the captions and groups it lists, the preferences that
// choose them, and what it selects when a workspace is focused or a selection is cleared. Tests
// prepare a package on disk first, by rows or a manifest file, then restart, open the project and
// show the panel, and wait for loaded content before asserting. Two table-driven suites cover the
// preference sources and the selection recovery. The listing is compared as one string, captions
// and group names joined by "|" from top to bottom.
class ExplorerPanelTest : public testing::ExplorerTest {};

TEST_F(ExplorerPanelTest, WithoutAProjectEveryGroupIsAnEmptyRowAndTheButtonsRest) {
  showExplorer();
  // The default preferences hide weapons and story items only.
  EXPECT_EQ(structure(), QStringLiteral("STORY|story|CAST & CHARACTERS|character|WORLD & CREATURES|creature|WORLD|"
                                        "environment|OBJECTS & LOADOUT|wardrobe|armor|accessories"));
  const struct {
    const char* group;
    const char* tooltip;
  } empties[] = {{"story", "No stories yet"},          {"character", "No characters yet"},
                 {"creature", "No creatures yet"},     {"environment", "No environments yet"},
                 {"wardrobe", "No wardrobes yet"},     {"armor", "No armor yet"},
                 {"accessories", "No accessories yet"}};
  // An empty group is a single header row that still exists: its tooltip says what is missing and
  // its count is 0.
  for (const auto& empty : empties) {
    auto* row = find<ExplorerRow>(QStringLiteral("explorer-group-%1-header").arg(QLatin1String(empty.group)));
    ASSERT_NE(row, nullptr) << empty.group;
    EXPECT_EQ(row->toolTip(), QLatin1String(empty.tooltip));
    EXPECT_EQ(row->rowStyle().count, 0) << empty.group;
  }
  // Creating an asset and configuring modules both need a project, so the two buttons stay
  // disabled.
  EXPECT_FALSE(find<QToolButton>(QStringLiteral("explorer-create-asset"))->isEnabled());
  EXPECT_FALSE(find<QToolButton>(QStringLiteral("explorer-configure-modules"))->isEnabled());

  // Tapping an empty group focuses nothing without a project.
  find<ExplorerRow>(QStringLiteral("explorer-group-character-header"))->click();
  drainEvents();
  EXPECT_EQ(selected(), QStringLiteral("-"));
  EXPECT_FALSE(container->read(explorerAssetFocusProvider).has_value());
}

// One way the sidebar preferences can come about, with the list it must lead to. The strings may
// be empty but not null, because the test reads their first character to decide whether to write
// the file or run the SQL.
struct ModulesCase {
  const char* name;
  // Written as manifest/<file> before the project opens.
  const char* file;
  // Written byte for byte, so it may also be broken JSON.
  const char* content;
  // "%1" stands for the project id, which is known only once the package has been created.
  const char* sql;
  const char* structure;
};

// Separate from ExplorerPanelTest because a parameterised suite needs a fixture that also carries
// the parameter interface.
class ExplorerModules : public testing::ExplorerTest, public ::testing::WithParamInterface<ModulesCase> {};

TEST_P(ExplorerModules, ShowsTheGroupsAndCaptionsThePreferencesChoose) {
  const ModulesCase& c = GetParam();
  const ProjectPackage package = createPackage();
  if (*c.file != '\0') {
    fs::writeFileSynced(package.resolve(QStringLiteral("manifest/") + QLatin1String(c.file)), QByteArray(c.content));
  }
  if (*c.sql != '\0') write(package, QString::fromUtf8(c.sql).arg(package.projectId()));
  restart();
  open(package.projectId());
  showExplorer();
  // The list is empty until the preferences have been worked out, so an earlier comparison would
  // fail for reasons of timing.
  ASSERT_TRUE(testing::waitUntil([&] { return !structure().isEmpty(); }));
  EXPECT_EQ(structure(), QLatin1String(c.structure));
  // Holds for the damaged file as well: it leads to a recommendation, not to a failure that the
  // panel reports.
  EXPECT_EQ(find(QStringLiteral("explorer-modules-warning")), nullptr);
}

constexpr const char* kHead = "STORY|story|CAST & CHARACTERS|character|WORLD & CREATURES|";

// The groups keep one order whatever turned them on, with weapons and story-items at the end. When
// no object group is left, the "OBJECTS & LOADOUT" caption goes too. Keys absent from a file count
// as on: the version 3 backup names neither wardrobe, creatures, armor nor accessories, yet these
// four are listed, while its "weapons":false still hides the weapons. With one weapon stored and
// no file, weapons join the list while wardrobe and story-items are left out.
INSTANTIATE_TEST_SUITE_P(
    Preferences, ExplorerModules,
    ::testing::Values(
        ModulesCase{"allObjectsAndCreaturesOff", "sidebar_modules.json",
                    R"({"version":5,"factions":false,"relationshipMap":false,"weapons":false,"storyItems":false,
                        "wardrobe":false,"creatures":false,"armor":false,"accessories":false})",
                    "",
                    // The creatures' caption stays without its group.
                    "STORY|story|CAST & CHARACTERS|character|WORLD & CREATURES|WORLD|environment"},
        ModulesCase{"weaponsAndStoryItemsOnly", "sidebar_modules.json",
                    R"({"version":5,"factions":false,"relationshipMap":false,"weapons":true,"storyItems":true,
                        "wardrobe":false,"creatures":true,"armor":false,"accessories":false})",
                    "",
                    "STORY|story|CAST & CHARACTERS|character|WORLD & CREATURES|creature|WORLD|environment|"
                    "OBJECTS & LOADOUT|weapons|story-items"},
        // No file: recommended from the project's one weapon.
        ModulesCase{"recommendedFromAWeapon", "", "",
                    "INSERT INTO weapons (asset_id, project_id, name) VALUES ('w1', '%1', 'Keris');",
                    "STORY|story|CAST & CHARACTERS|character|WORLD & CREATURES|creature|WORLD|environment|"
                    "OBJECTS & LOADOUT|armor|accessories|weapons"},
        // A damaged file counts as none: recommended from the genre.
        ModulesCase{"damagedFileRecommendedFromGenre", "sidebar_modules.json", "{\"version\": 5,",
                    "INSERT INTO stories (asset_id, project_id, title, genre) VALUES ('s1', '%1', 'Saga', "
                    "'Epic Fantasy');",
                    "STORY|story|CAST & CHARACTERS|character|WORLD & CREATURES|creature|WORLD|environment|"
                    "OBJECTS & LOADOUT|wardrobe|armor|accessories|weapons|story-items"},
        // A write cut off before its rename: the backup is put back.
        ModulesCase{"interruptedWriteRestoresTheBackup", "sidebar_modules.json.bak",
                    R"({"version":3,"factions":false,"relationshipMap":false,"weapons":false,"storyItems":true})", "",
                    "STORY|story|CAST & CHARACTERS|character|WORLD & CREATURES|creature|WORLD|environment|"
                    "OBJECTS & LOADOUT|wardrobe|armor|accessories|story-items"}),
    [](const ::testing::TestParamInfo<ModulesCase>& info) { return std::string(info.param.name); });

// At the pane's default width every group title and caption shows in full:
// a long title takes a second line rather than losing its end, both as an
// empty group's row and as the header of a group with items.
TEST_F(ExplorerPanelTest, CaptionsAndGroupTitlesShowInFullAtTheDefaultWidth) {
  const ProjectPackage package = createPackage();
  // With every module on, the list is at its longest and each group title gets checked.
  fs::writeFileSynced(package.resolve(QStringLiteral("manifest/sidebar_modules.json")),
                      R"({"version":5,"factions":true,"relationshipMap":true,"weapons":true,"storyItems":true,
                          "wardrobe":true,"creatures":true,"armor":true,"accessories":true})");
  // The order matters: the creature inserted in the second round stays in the project, so the
  // empty group has to be looked at first.
  for (const bool withCreature : {false, true}) {
    SCOPED_TRACE(withCreature ? "a creature" : "no creatures");
    if (withCreature) {
      write(package, QStringLiteral("INSERT INTO creatures (asset_id, project_id, name, category) VALUES ('k1', '%1', "
                                    "'Moss Hound', 'animal');")
                         .arg(package.projectId()));
    }
    restart();
    open(package.projectId());
    // Built and hosted by hand, because the test depends on a width of exactly 200.
    auto* panel = new ExplorerPanel(*container);
    host(panel, 200, 1000);
    // With every module on, story-items is the last group, so a list that ends with it is
    // complete.
    ASSERT_TRUE(testing::waitUntil([&] { return structure().endsWith(QLatin1String("story-items")); }));
    // The groups can be there before their contents. For an empty group a count of 0 is enough;
    // for a filled one the wait goes on until the creature's own row appears.
    ASSERT_TRUE(testing::waitUntil([&] {
      auto* header = find<ExplorerRow>(QStringLiteral("explorer-group-creature-header"));
      if (header == nullptr) return false;
      if (!withCreature) return header->rowStyle().count == 0;
      const QList<ExplorerRow*> rows = window->findChildren<ExplorerRow*>();
      return std::any_of(rows.begin(), rows.end(), [](ExplorerRow* row) { return row->text() == "Moss Hound"; });
    }));
    drainEvents();
    QStringList shown;
    for (ExplorerRow* row : window->findChildren<ExplorerRow*>()) {
      // Asset rows and single items have other name prefixes and are left out, since just the
      // group titles must show in full.
      if (!row->objectName().startsWith(QLatin1String("explorer-group-")) || !row->isVisible()) continue;
      shown << row->text();
      // The drawn lines joined by spaces must give back the whole title. A shortened ending would
      // make the two differ, which a look at text() alone could not reveal.
      EXPECT_EQ(row->shownLines().join(QLatin1Char(' ')), row->text()) << row->width();
      EXPECT_LE(row->shownLines().size(), 2) << row->text().toStdString();
    }
    // The loop would also pass if it found no rows, so one known long title has to be among those
    // it checked.
    EXPECT_TRUE(shown.contains(QStringLiteral("Creatures & Companions"))) << shown.join(", ").toStdString();
    for (QLabel* caption : window->findChildren<QLabel*>()) {
      if (!caption->objectName().startsWith(QLatin1String("explorer-caption-")) || !caption->isVisible()) continue;
      // Compares the room inside the label's margins with the width of the text on one line.
      EXPECT_GE(caption->contentsRect().width(), caption->fontMetrics().horizontalAdvance(caption->text()))
          << caption->text().toStdString();
    }
  }
}

QCoro::Task<ProjectSidebarModulePreferences> unreadablePreferences(Ref, QString) {
  throw FileSystemException(FileSystemErrorKind::AccessDenied, QStringLiteral("read"),
                            QStringLiteral("manifest/sidebar_modules.json"), QStringLiteral("denied"));
  // Not reached, but a co_return is what makes this function a coroutine. The exception is
  // therefore kept in the task and reaches whoever awaits it, instead of leaving the call itself.
  co_return ProjectSidebarModulePreferences{};
}

// Preferences that fail to load must not take the list away: the warning appears, and the groups
// are the same as the default ones shown without a project.
TEST_F(ExplorerPanelTest, FailedPreferencesWarnAndFollowTheDefault) {
  const ProjectPackage package = createPackage();
  int reads = 0;
  // The wrapper counts each run of the provider before handing over to the failing coroutine. The
  // counter is captured by reference and is declared before the restart so that it is there for
  // each read.
  restart({projectSidebarModulePreferencesProvider.overrideWith([&reads](Ref ref, QString id) {
    ++reads;
    return unreadablePreferences(std::move(ref), std::move(id));
  })});
  open(package.projectId());
  showExplorer();
  ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("explorer-modules-warning")) != nullptr; }));
  EXPECT_TRUE(find<QLabel>(QStringLiteral("explorer-modules-warning-text"))
                  ->text()
                  .startsWith(QStringLiteral("Sidebar modules unavailable: ")));
  EXPECT_EQ(structure(), QStringLiteral("STORY|story|CAST & CHARACTERS|character|WORLD & CREATURES|creature|WORLD|"
                                        "environment|OBJECTS & LOADOUT|wardrobe|armor|accessories"));
  // Opening the project may already have read more than once, so the retry is measured against
  // this count and not against a fixed number.
  const int before = reads;
  auto* retry = find<QToolButton>(QStringLiteral("explorer-modules-warning-retry"));
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->toolTip(), QStringLiteral("Retry sidebar modules"));
  retry->click();
  drainEvents();
  EXPECT_EQ(reads, before + 1);
}

// A character list and what was selected before, with the selection the explorer must arrive at.
struct RecoveryCase {
  const char* name;
  // Ids in the order they are inserted; the first in this list is the fallback.
  QStringList characters;
  // Selected and then cleared; empty: the workspace is only focused.
  QString remembered;
  // Written as "id:type", or "-" when nothing is selected.
  const char* expected;
  // Whether the selection still remembers the character workspace once recovery is done.
  bool stillRemembered;
};

class ExplorerRecovery : public testing::ExplorerTest, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(ExplorerRecovery, ReselectsTheRememberedOrFirstCharacter) {
  const RecoveryCase& c = GetParam();
  const ProjectPackage package = createPackage();
  // Database order, which the character group keeps: "Zaki" before "Ayu".
  for (const QString& id : c.characters) addCharacter(package, id, id == QLatin1String("c1") ? "Zaki" : "Ayu " + id);
  restart();
  open(package.projectId());
  showExplorer();
  const QString projectId = package.projectId();
  // Recovery chooses from the loaded list. An empty list counts as loaded too, which the last two
  // cases rely on.
  ASSERT_TRUE(testing::waitUntil([&] { return container->read(characterExplorerProvider(projectId)).isData(); }));
  const auto selection = container->notifier(selectionProvider);
  if (c.remembered.isEmpty()) {
    selection->focusWorkspace(projectId, AssetType::character);
  } else {
    // Selecting and then clearing leaves a remembered id with no current selection. For "c9",
    // which is never inserted, this stands for a character that has since gone.
    selection->select(SelectionModel{c.remembered, AssetType::character, projectId});
    selection->clear();
  }
  drainEvents();
  EXPECT_EQ(selected(), QLatin1String(c.expected));
  EXPECT_EQ(selection->remembersWorkspace(projectId, AssetType::character), c.stillRemembered);
  // Where something is selected, its row must be marked as well. The id is the part before the
  // colon: "c2:character" leads to "explorer-row-c2".
  if (QLatin1String(c.expected) != QLatin1String("-")) {
    auto* row = find<ExplorerRow>(QStringLiteral("explorer-row-") + selected().section(QLatin1Char(':'), 0, 0));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->rowStyle().selected);
  }
}

// With c1 and c2 in the list, a remembered c2 is taken again, while a remembered c9 is not found
// and gives way to c1. With no characters nothing can be selected, and the workspace is no longer
// remembered, whether it had been selected in or merely focused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExplorerRecovery,
    ::testing::Values(RecoveryCase{"rememberedInTheList", {"c1", "c2"}, "c2", "c2:character", true},
                      RecoveryCase{"rememberedGoneTakesTheFirst", {"c1", "c2"}, "c9", "c1:character", true},
                      RecoveryCase{"nothingRememberedTakesTheFirst", {"c1", "c2"}, "", "c1:character", true},
                      RecoveryCase{"emptyListForgetsTheMemory", {}, "c9", "-", false},
                      RecoveryCase{"emptyListWithoutMemoryStaysEmpty", {}, "", "-", false}),
    [](const ::testing::TestParamInfo<RecoveryCase>& info) { return std::string(info.param.name); });

// Follows one panel through three clicks. Each starts from the state the previous one left, so the
// order of the steps is part of the test.
TEST_F(ExplorerPanelTest, FocusingAGroupHighlightsItAndOpensItsBoard) {
  const ProjectPackage package = createPackage();
  addCharacter(package, QStringLiteral("c1"), QStringLiteral("Zaki"));
  restart();
  open(package.projectId());
  showExplorer();
  ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("explorer-row-c1")) != nullptr; }));
  // The timeline has no character to select, so this click is checked by the focus request alone,
  // which carries the project id and the type.
  find<ExplorerRow>(QStringLiteral("explorer-item-timeline"))->click();
  drainEvents();
  EXPECT_EQ(container->read(explorerAssetFocusProvider), (WorkspaceTypeKey{package.projectId(), AssetType::timeline}));

  // The group's header focuses the characters: loaded, so the first is
  // selected at once, and the group is highlighted.
  find<ExplorerRow>(QStringLiteral("explorer-group-character-header"))->click();
  drainEvents();
  EXPECT_EQ(selected(), QStringLiteral("c1:character"));
  EXPECT_TRUE(find(QStringLiteral("explorer-group-character"))->property("highlighted").toBool());

  // "Organizations" asks for the relationship board and leaves nothing selected.
  find<ExplorerRow>(QStringLiteral("explorer-item-organizations"))->click();
  drainEvents();
  EXPECT_EQ(selected(), QStringLiteral("-"));
  EXPECT_EQ(container->read(worldbuildingSectionIntentProvider),
            (WorldbuildingSectionIntent{package.projectId(), WorldbuildingExplorerSection::relationshipMap}));
}

}  // namespace
}  // namespace zelk
