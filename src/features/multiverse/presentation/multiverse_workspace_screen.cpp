/*
 * Builds the workspace page from two fixed tables: one feeds an icon rail of sections, the other a
 * column of universe cards. The constructor does all the work once, handing two builder functions
 * to the pane helper and the result to the page installer. The screen keeps no state, so nothing
 * is rebuilt when the user acts.
 */
#include "features/multiverse/presentation/multiverse_workspace_screen.h"

#include "design_system/zelk_card.h"
#include "shared/widgets/preview/preview_panes.h"
#include "shared/widgets/preview/preview_parts.h"
#include "shared/widgets/preview/preview_screen.h"

#include <QScrollArea>

namespace zelk {

namespace {

constexpr TextPair kSections[] = {{"public_outlined", "Universes"},
                                  {"timeline_outlined", "Timelines"},
                                  {"swap_horiz_outlined", "Crossovers"},
                                  {"swap_vert_outlined", "Portability"}};

// Name and kind.
constexpr TextPair kUniverseRows[] = {{"Primary Canon", "Canon"}, {"Alternate Timeline", "Branch"}};

// A list row of a universe; the cards are not interactive.
QWidget* universeTile(const TextPair& universe) {
  return listRowCard(previewIcon(QStringLiteral("public_outlined")), QString::fromUtf8(universe.first),
                     QString::fromUtf8(universe.second));
}

// The heading goes in first and the cards follow in table order; the same widgets serve both
// layouts, and only the column around them differs.
QWidget* universeList(bool wide) {
  std::vector<QWidget*> rows{heading(QStringLiteral("Universes"))};
  for (const TextPair& universe : kUniverseRows) rows.push_back(universeTile(universe));
  // Beside the rail the list scrolls by itself; below it the page scrolls.
  if (wide) return scrollingColumn(rows, 8, QMargins());
  return plainColumn(rows, 8);
}

}  // namespace

MultiverseWorkspaceScreen::MultiverseWorkspaceScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MultiverseWorkspaceScreen"));
  // The rail's builder ignores the width flag, while universeList needs it to choose its column.
  BreakpointView* body =
      previewPanes({QStringLiteral("multiverse-workspace"), 900, 16},
                   {{[](bool) { return iconRowColumn({}, kSections); }, 220}, {universeList}});
  installPreviewPage(this, {QStringLiteral("Multiverse"), body});
}

}  // namespace zelk
