// The workspace state the shells drive: tab closing and activation, the
// board crumbs and the kinds' labels.
#include "features/workspace/application/workspace_tab_controller.h"
#include "features/workspace/domain/workspace_board_crumbs.h"
#include "features/workspace/domain/workspace_type_label.h"
#include "core/state/provider_container.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Checks the workspace's tab controller, board crumbs and type labels with tables of cases,
// without building a widget. For the tabs, each case opens a list in a new container, applies one
// operation and compares the whole state as a single string, which this function writes as the tab
// ids, a bar and the active id. The crumbs and labels are plain function calls compared with their
// expected values.
QString describe(const WorkspaceTabsState& state) {
  QStringList ids;
  for (const WorkspaceTab& tab : state.tabs) ids << tab.id;
  // With no active tab a dash stands in, so an empty workspace reads "|-".
  return ids.join(QLatin1Char(',')) + QLatin1Char('|') + state.activeTabId.value_or(QStringLiteral("-"));
}

// Closing the active tab activates its right neighbour, or the left one when it was last: closing
// b of a,b,c gives "a,c|c", closing c gives "a,b|b". Closing another tab leaves the active one
// alone. An unknown id changes nothing for close and activate, but closeOthers with one empties
// the workspace.
TEST(WorkspaceTabs, CloseCloseOthersAndActivate) {
  enum class Op { close, closeOthers, activate };
  const struct {
    const char* tabs;
    const char* active;
    Op op;
    const char* id;
    const char* expected;
  } cases[] = {
      {"a,b,c", "b", Op::close, "b", "a,c|c"},
      {"a,b,c", "c", Op::close, "c", "a,b|b"},
      {"a,b,c", "c", Op::close, "a", "b,c|c"},
      {"a,b,c", "a", Op::close, "zz", "a,b,c|a"},
      {"a", "a", Op::close, "a", "|-"},
      {"a,b,c", "a", Op::closeOthers, "b", "b|b"},
      {"a,b,c", "a", Op::closeOthers, "zz", "|-"},
      {"a,b,c", "a", Op::activate, "c", "a,b,c|c"},
      {"a,b,c", "a", Op::activate, "zz", "a,b,c|a"},
  };
  for (const auto& c : cases) {
    // A new container for each case, so no tabs remain from the case before.
    ProviderContainer container;
    const auto tabs = container.notifier(workspaceTabsProvider);
    for (const QString& id : QString::fromUtf8(c.tabs).split(QLatin1Char(','))) {
      tabs->open({id, QStringLiteral("asset-") + id, AssetType::story, id});
    }
    // Sets the starting tab explicitly, so the case does not depend on which tab open leaves
    // active.
    tabs->activate(QString::fromUtf8(c.active));
    const QString id = QString::fromUtf8(c.id);
    switch (c.op) {
      case Op::close:
        tabs->close(id);
        break;
      case Op::closeOthers:
        tabs->closeOthers(id);
        break;
      case Op::activate:
        tabs->activate(id);
        break;
    }
    EXPECT_EQ(describe(container.read(workspaceTabsProvider)), QString::fromUtf8(c.expected))
        << c.tabs << " active " << c.active << ", op " << static_cast<int>(c.op) << " " << c.id;
  }
}

// Without a chosen section a faction falls back to "Location", and "Locations" is shown in the
// singular; the other section names pass through as they are. An environment, a character or no
// kind at all gives no crumbs, even with a section set.
TEST(WorkspaceBoard, CrumbsOfTheWorldbuildingKinds) {
  const auto sections = [](const char* worldbuilding) {
    WorkspaceSectionState state;
    // Set in every case and expected in none: the crumbs must not pick up another workspace's
    // section.
    state.active[WorkspaceKind::novel] = QStringLiteral("Outline");
    // Null leaves the entry out of the map altogether, which differs from an empty section name.
    if (worldbuilding != nullptr) state.active[WorkspaceKind::worldbuilding] = QString::fromUtf8(worldbuilding);
    return state;
  };
  const struct {
    std::optional<AssetType> kind;
    const char* section;
    QStringList crumbs;
  } cases[] = {
      {AssetType::faction, nullptr, {"Worldbuilding", "Location"}},
      {AssetType::timeline, "Timeline", {"Worldbuilding", "Timeline"}},
      {AssetType::species, "Lore Notes", {"Worldbuilding", "Lore Notes"}},
      {AssetType::technology, "Organizations", {"Worldbuilding", "Organizations"}},
      {AssetType::powerSystem, "Faction", {"Worldbuilding", "Faction"}},
      {AssetType::faction, "Locations", {"Worldbuilding", "Location"}},
      {AssetType::environment, "Timeline", {}},
      {AssetType::character, nullptr, {}},
      {std::nullopt, "Timeline", {}},
  };
  for (const auto& c : cases) {
    // Both parts of the message are guarded, because the kind and the section may each be absent.
    EXPECT_EQ(workspaceBoardCrumbs(c.kind, sections(c.section)), c.crumbs)
        << (c.kind ? assetTypeName(*c.kind).toStdString() : "none") << " / " << (c.section ? c.section : "none");
  }
}

// Names are split at capitals and each word capitalised, so powerSystem gives "Power System" and
// vfx stays "Vfx"; prop is the exception here, shown as "Item".
TEST(WorkspaceBoard, TypeLabels) {
  const std::pair<AssetType, const char*> cases[] = {
      {AssetType::prop, "Item"},           {AssetType::powerSystem, "Power System"},
      {AssetType::character, "Character"}, {AssetType::soundEffect, "Sound Effect"},
      {AssetType::vfx, "Vfx"},             {AssetType::aiGeneration, "Ai Generation"},
  };
  for (const auto& [type, label] : cases) {
    EXPECT_EQ(workspaceTypeLabel(type), QString::fromUtf8(label)) << assetTypeName(type).toStdString();
  }
}

}  // namespace
}  // namespace zelk
