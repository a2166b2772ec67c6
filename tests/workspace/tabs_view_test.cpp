// The tab strip and the status bar as drawn: the close control of each tab,
// a press elsewhere activating it, and the status bar's colours per crumb.
#include "design_system/zelk_theme_context.h"
#include "features/workspace/presentation/workspace_status_bar.h"
#include "features/workspace/presentation/workspace_tab_bar.h"
#include "support/async/blocking_wait.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Both widgets are driven on their own, without an app shell around them. The tab bar's three
// callbacks append a word and the tab's id to one list, so a single comparison shows which
// callback ran, for which tab and in what order. The status bar is read through its pieces, text
// and colour side by side, against a table of crumb lists.
TEST(WorkspaceTabStrip, CloseControlsAndPressesReportTheirTab) {
  QStringList calls;
  WorkspaceTabBar bar([&](const QString& id) { calls << "activate " + id; },
                      [&](const QString& id) { calls << "close " + id; },
                      [&](const QString& id) { calls << "others " + id; });
  WorkspaceTabsState state;
  for (const char* id : {"story:a", "story:b", "story:c"}) {
    state.tabs.push_back({QString::fromUtf8(id), QStringLiteral("x"), AssetType::story, QString::fromUtf8(id)});
  }
  state.activeId = QStringLiteral("story:b");
  bar.setTabs(state);
  bar.resize(800, WorkspaceTabBar::kHeight);
  bar.show();
  testing::drainEvents();

  QWidget* tab = bar.findChild<QWidget*>(QStringLiteral("workspace-tab-story:c"));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->size(), QSize(WorkspaceTabBar::kTabWidth, WorkspaceTabBar::kHeight));
  // The point counts from the tab's own top left corner and has to miss the close button, or the
  // list would start with a close entry.
  QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(20, 10));
  bar.findChild<QToolButton*>(QStringLiteral("close-tab-story:a"))->click();
  // Closing story:a adds one entry only: a close control that also activated its tab would show up
  // here as a third.
  EXPECT_EQ(calls, QStringList({"activate story:c", "close story:a"}));

  // A new state replaces every tab.
  state.tabs.pop_back();
  bar.setTabs(state);
  // No events are drained after setTabs(), so an old tab merely queued with deleteLater() would
  // still be a child and be found.
  EXPECT_EQ(bar.findChild<QWidget*>(QStringLiteral("workspace-tab-story:c")), nullptr);
  EXPECT_NE(bar.findChild<QWidget*>(QStringLiteral("close-tab-story:b")), nullptr);
}

TEST(WorkspaceStatusBarView, TheLastCrumbIsTheBrighterOne) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  // With equal colours the table below would pass even if the two were swapped.
  ASSERT_NE(palette.textMuted, palette.textSecondary);
  // All crumbs but the last share one muted piece, trailing separator included: three crumbs give
  // two pieces, one crumb gives only the brighter piece, and an empty list gives none.
  const struct {
    QStringList crumbs;
    QStringList texts;
    QList<QColor> colours;
  } cases[] = {
      {{"A", "B", "C"}, {"A  ›  B  ›  ", "C"}, {palette.textMuted, palette.textSecondary}},
      {{"Only"}, {"Only"}, {palette.textSecondary}},
      {{}, {}, {}},
  };
  for (const auto& c : cases) {
    WorkspaceStatusBar bar;
    bar.setContent(c.crumbs, {});
    QStringList texts;
    QList<QColor> colours;
    for (const WorkspaceStatusBar::Piece& piece : bar.crumbPieces()) {
      texts << piece.text;
      colours << piece.colour;
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(colours, c.colours) << c.crumbs.join(',').toStdString();
  }
}

}  // namespace
}  // namespace zelk
