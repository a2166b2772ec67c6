/*
 * Turns a tab state into one line of text, so a test can check order, titles and the active tab in
 * a single comparison.
 */
#pragma once

#include "features/workspace_contract/application/workspace_tab_controller.h"

#include <QStringList>

namespace zelk::testing {

// "id=Title,id=Title|activeId" ("-" when no tab is active).
inline QString describeTabs(const WorkspaceTabsState& state) {
  QStringList tabs;
  for (const WorkspaceTab& tab : state.tabs) tabs << tab.id + QLatin1Char('=') + tab.title;
  return tabs.join(QLatin1Char(',')) + QLatin1Char('|') + state.activeId.value_or(QStringLiteral("-"));
}

}  // namespace zelk::testing
