// Presets and current layouts in a real project database, read back with
// the sqlite3 shell; and the empty repository while no project is open.
#include "database/project/project_database.h"
#include "database/project/tables/layout_presets.h"
#include "features/workspace/data/layout_json.h"
#include "features/workspace/application/layout_preset_repository_provider.h"
#include "features/workspace/data/database_layout_preset_repository.h"
#include "features/workspace/data/unavailable_layout_preset_repository.h"
#include "workspace/layout_fixture.h"

#include <algorithm>

namespace zelk {
namespace {

using testing::blockingWait;

class LayoutRepositoryTest : public testing::LayoutProjectTest {
 protected:
  // The provider is read anew on each call, so the result follows the session. A pointer kept from
  // an earlier call would not change when a project opens or closes.
  std::shared_ptr<LayoutPresetRepository> repository() { return container->read(layoutPresetRepositoryProvider); }
  std::vector<QString> names(const QString& projectId) {
    std::vector<QString> out;
    for (const LayoutPreset& preset : blockingWait(repository()->list(projectId))) out.push_back(preset.name);
    // Sorted so that the tests do not depend on the order in which list() returns presets.
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The row id is the project id, an underscore and the preset name. Saving the same name again
// therefore meets the same id and replaces the layout, while the same name under "other" gets a
// row of its own in the same database.
TEST_F(LayoutRepositoryTest, PresetSavedTwiceUnderOneNameLeavesOneRow) {
  const ProjectPackage package = createPackage();
  const auto session = open(package.projectId());
  const QString id = package.projectId();
  const PanelLayout wide{420, 300, false, false, 0.5, 0};
  const PanelLayout narrow{180, 190, true, false, 0.5, 1};
  blockingWait(repository()->save(id, {QStringLiteral("Wide"), wide}));
  blockingWait(repository()->save(id, {QStringLiteral("Wide"), narrow}));
  blockingWait(repository()->save(QStringLiteral("other"), {QStringLiteral("Wide"), wide}));

  EXPECT_EQ(query(package, QStringLiteral("SELECT id, project_id, name, json FROM layout_presets ORDER BY id;")),
            QStringLiteral("%1_Wide|%1|Wide|%2\nother_Wide|other|Wide|%3")
                .arg(id, encodePanelLayout(narrow), encodePanelLayout(wide)));
  // list() filters by project, so the row of "other" does not show up here.
  const std::vector<LayoutPreset> listed = blockingWait(repository()->list(id));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front(), (LayoutPreset{QStringLiteral("Wide"), narrow}));
}

TEST_F(LayoutRepositoryTest, RowsSharingANameAreAllListedAndDeletedTogether) {
  const ProjectPackage package = createPackage();
  const auto session = open(package.projectId());
  const QString id = package.projectId();
  blockingWait(repository()->save(id, {QStringLiteral("Wide"), PanelLayout::defaults()}));
  blockingWait(repository()->save(id, {QStringLiteral("Tall"), PanelLayout::defaults()}));
  // As an imported copy leaves it: the old project's id in `id`.
  session->database().insert(db::LayoutPresetsCompanion::insert(
      QStringLiteral("before-import_Wide"), id, QStringLiteral("Wide"), encodePanelLayout(PanelLayout::defaults())));
  // Both "Wide" rows are listed, since rows are matched by their project and name and not by an id
  // rebuilt from the two.
  EXPECT_EQ(names(id), (std::vector<QString>{"Tall", "Wide", "Wide"}));

  // Removing a name that has no row succeeds and changes nothing.
  blockingWait(repository()->remove(id, QStringLiteral("Missing")));
  EXPECT_EQ(names(id).size(), 3u);
  // One call removes both "Wide" rows, including the one whose id begins with "before-import".
  // Deleting by the computed id would leave that one behind, still listed.
  blockingWait(repository()->remove(id, QStringLiteral("Wide")));
  EXPECT_EQ(names(id), (std::vector<QString>{"Tall"}));
}

// A left width of exactly 240 is read back as 200, while every other field is kept. 240.5 stays
// 240.5, so the comparison is exact, and 17 stays 17, so restoring does not bound widths.
TEST_F(LayoutRepositoryTest, RestoreReadsTheProjectRowAndMendsTheFormerDefaultWidth) {
  const ProjectPackage package = createPackage();
  const auto session = open(package.projectId());
  const QString id = package.projectId();
  EXPECT_EQ(blockingWait(repository()->restore(id)), std::nullopt) << "no row yet";

  const struct Case {
    double stored;
    double restored;
  } cases[] = {{240, 200}, {240.5, 240.5}, {200, 200}, {17, 17}};
  for (const Case& c : cases) {
    blockingWait(repository()->persist(id, PanelLayout{c.stored, 300, true, false, 0.5, 4}));
    EXPECT_EQ(blockingWait(repository()->restore(id)), (PanelLayout{c.restored, 300, true, false, 0.5, 4})) << c.stored;
  }
  // The four persists above leave a single row, because the current layout is kept once per
  // project.
  EXPECT_EQ(query(package, QStringLiteral("SELECT count(*) FROM project_layout_states;")), QStringLiteral("1"))
      << "persisting again replaces the row";

  // Text that cannot be decoded makes restore() throw and is not treated as a missing row, so the
  // caller can tell "nothing stored" from "stored but unreadable".
  storeLayout(package, QStringLiteral(R"({"leftWidth":"wide","rightWidth":1})"));
  EXPECT_THROW(blockingWait(repository()->restore(id)), FormatException);
}

TEST_F(LayoutRepositoryTest, WithoutAProjectEverythingSucceedsAndNothingIsHeld) {
  const std::shared_ptr<LayoutPresetRepository> none = repository();
  // The concrete type is checked because a database repository on an empty project would give the
  // same empty answers.
  ASSERT_NE(dynamic_cast<UnavailableLayoutPresetRepository*>(none.get()), nullptr);
  EXPECT_TRUE(blockingWait(none->list(QStringLiteral("p"))).empty());
  EXPECT_EQ(blockingWait(none->restore(QStringLiteral("p"))), std::nullopt);
  EXPECT_NO_THROW(blockingWait(none->save(QStringLiteral("p"), {QStringLiteral("Wide"), PanelLayout::defaults()})));
  EXPECT_NO_THROW(blockingWait(none->remove(QStringLiteral("p"), QStringLiteral("Wide"))));
  EXPECT_NO_THROW(blockingWait(none->persist(QStringLiteral("p"), PanelLayout::defaults())));
  // The list is read again after the save to show that the preset was accepted without error but
  // not kept.
  EXPECT_TRUE(blockingWait(none->list(QStringLiteral("p"))).empty());

  const ProjectPackage package = createPackage();
  open(package.projectId());
  // The repository is fetched again after opening; "none" still points to the object handed out
  // before.
  EXPECT_NE(dynamic_cast<DatabaseLayoutPresetRepository*>(repository().get()), nullptr) << "follows the session";
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  // Closing the project brings the unavailable repository back, so later callers get empty answers
  // and not a closed database.
  EXPECT_NE(dynamic_cast<UnavailableLayoutPresetRepository*>(repository().get()), nullptr);
}

}  // namespace
}  // namespace zelk
