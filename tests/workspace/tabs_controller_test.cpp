// The tab model alone: what each operation leaves open and active, and
// which calls change nothing at all (no new state for the watchers).
#include "core/state/provider_container.h"
#include "features/workspace_contract/application/workspace_tab_controller.h"
#include "workspace/tabs_description.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Opens a comma-separated list of ids, each titled with its id in upper case, so "a,b" gives a=A
// and b=B, and counts the state changes that follow.
struct TabsFixture {
  TabsFixture(const char* ids, const char* active) : tabs(container.notifier(workspaceTabsProvider)) {
    for (const QString& id : QString::fromUtf8(ids).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      tabs->open({id, QStringLiteral("asset-") + id, AssetType::story, id.toUpper()});
    }
    // Opening a tab also activates it, so after the loop the last one is active and "none" has to
    // be asked for.
    if (active == nullptr) {
      tabs->deactivate();
    } else {
      tabs->activate(QString::fromUtf8(active));
    }
    // Subscribed last, so the changes made during setup are not counted.
    subscription = container.listen(workspaceTabsProvider, [this](const WorkspaceTabsState&) { ++changes; });
  }

  // Declared first, so it exists before the controller is fetched from it and outlives the
  // subscription.
  ProviderContainer container;
  std::shared_ptr<WorkspaceTabController> tabs;
  ProviderSubscription subscription;
  int changes = 0;
};

// Each row names the starting tabs, one operation, the resulting description and the number of
// notifications. Closing b at index 1 of a,b,c activates c, which moves into index 1; closing c at
// index 2 leaves nothing there, so the new last tab, b, takes over. An unknown id changes nothing,
// except in closeOthers, which then closes every tab.
TEST(WorkspaceTabs, OperationsOnOpenTabs) {
  enum class Op { open, activate, deactivate, close, closeOthers, closeAll, retitle };
  const struct {
    const char* tabs;
    const char* active;
    Op op;
    const char* id;
    const char* expected;
    int changes;
  } cases[] = {
      // Closing the active tab hands over to the tab now at its place.
      {"a,b,c", "b", Op::close, "b", "a=A,c=C|c", 1},
      {"a,b,c", "c", Op::close, "c", "a=A,b=B|b", 1},
      {"a,b,c", "a", Op::close, "a", "b=B,c=C|b", 1},
      {"a,b,c", "c", Op::close, "a", "b=B,c=C|c", 1},
      {"a,b,c", nullptr, Op::close, "b", "a=A,c=C|-", 1},
      {"a", "a", Op::close, "a", "|-", 1},
      {"a,b,c", "a", Op::close, "zz", "a=A,b=B,c=C|a", 0},
      {"a,b,c", "a", Op::closeOthers, "b", "b=B|b", 1},
      {"a,b,c", "a", Op::closeOthers, "zz", "|-", 1},
      {"a,b,c", "b", Op::closeAll, "", "|-", 1},
      {"a,b", "a", Op::activate, "b", "a=A,b=B|b", 1},
      {"a,b", "a", Op::activate, "zz", "a=A,b=B|a", 0},
      {"a,b", "a", Op::deactivate, "", "a=A,b=B|-", 1},
      {"a,b", nullptr, Op::deactivate, "", "a=A,b=B|-", 0},
      // Opening an open tab keeps its place and title, and still notifies.
      {"a,b", "b", Op::open, "a", "a=A,b=B|a", 1},
      {"a,b", "b", Op::open, "n", "a=A,b=B,n=new|n", 1},
      {"a,b", "b", Op::retitle, "a", "a=Renamed,b=B|b", 1},
      {"a,b", "b", Op::retitle, "zz", "a=A,b=B|b", 0},
  };
  for (const auto& c : cases) {
    TabsFixture fixture(c.tabs, c.active);
    const QString id = QString::fromUtf8(c.id);
    switch (c.op) {
      // Asset, type and title differ from the fixture's on purpose: reopening "a" must still read
      // a=A, while the unopened "n" takes the title "new".
      case Op::open: fixture.tabs->open({id, QStringLiteral("other"), AssetType::scene, QStringLiteral("new")}); break;
      case Op::activate: fixture.tabs->activate(id); break;
      case Op::deactivate: fixture.tabs->deactivate(); break;
      case Op::close: fixture.tabs->close(id); break;
      case Op::closeOthers: fixture.tabs->closeOthers(id); break;
      case Op::closeAll: fixture.tabs->closeAll(); break;
      case Op::retitle: fixture.tabs->retitle(id, QStringLiteral("Renamed")); break;
    }
    // The operation appears as its position in the enum, so 3 means close.
    const std::string trace = std::string(c.tabs) + " active " + (c.active ? c.active : "none") + ", op " +
                              std::to_string(static_cast<int>(c.op)) + " " + c.id;
    EXPECT_EQ(testing::describeTabs(fixture.container.read(workspaceTabsProvider)), QString::fromUtf8(c.expected)) << trace;
    EXPECT_EQ(fixture.changes, c.changes) << trace;
  }
}

// The fixture already titled b "B", so this retitle leaves the state as it was and the watchers
// hear nothing.
TEST(WorkspaceTabs, RetitleWithTheSameTitleIsNoNews) {
  TabsFixture fixture("a,b", "a");
  fixture.tabs->retitle(QStringLiteral("b"), QStringLiteral("B"));
  EXPECT_EQ(fixture.changes, 0);
  // Tabs are one by id, whatever their titles.
  EXPECT_EQ((WorkspaceTab{"a", "x", AssetType::story, "One"}), (WorkspaceTab{"a", "y", AssetType::scene, "Two"}));
  // The type is part of the tab id, so assets of two types may share an id and still get separate
  // tabs.
  EXPECT_EQ(workspaceTabId(AssetType::powerSystem, QStringLiteral("p1")), QStringLiteral("powerSystem:p1"));
}

}  // namespace
}  // namespace zelk
