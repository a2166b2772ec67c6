/*
 * Shows the publishing workspace: a navigation column and a list of two releases with their
 * status. The constructor gives SidePanelLayout the functions that build both parts, plus one that
 * stacks them in a single list, and passes the result to modulePage without an action button. All
 * content is fixed text.
 */
#include "features/release/presentation/publishing_workspace_screen.h"

#include "design_system/zelk_palette.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

QWidget* releaseList() {
  QVBoxLayout* column = nullptr;
  QScrollArea* area = scrollingColumn(&column);
  area->setObjectName(QStringLiteral("publishing-releases"));
  column->addWidget(titleStyleHeading(QStringLiteral("Releases")));
  // std::pair turns the literals into char pointers, so both entries have the same type although
  // "Live" and "In Review" differ in length; the braced list needs that.
  for (const auto& [title, status] : {std::pair{"Zelk Saga Vol. 1", "Live"}, std::pair{"Zelk Saga Vol. 2", "In Review"}}) {
    column->addWidget(releaseCard(listRow(QStringLiteral("release_rocket_launch"),
                                          [](const ZelkPalette& palette) { return palette.textSecondary; },
                                          QString::fromUtf8(title), QString::fromUtf8(status))));
  }
  return area;
}

QWidget* workspaceNavigation() {
  return releaseNavigation({{"release_dashboard", "Overview"},
                            {"release_rocket_launch", "Releases"},
                            {"release_devices", "Platforms"}});
}

}  // namespace

PublishingWorkspaceScreen::PublishingWorkspaceScreen(ProviderContainer& providers, QWidget* parent)
    : ReleaseScreen(providers, QStringLiteral("PublishingWorkspaceScreen"), parent),
      m_body(
          new SidePanelLayout({kBreakpoint, kSidePanelWidth, workspaceNavigation, releaseList, [](QVBoxLayout* list) {
                                 // Calls the same builders as the side-by-side form, so a change
                                 // to either part shows in both arrangements.
                                 list->addWidget(workspaceNavigation());
                                 list->addWidget(releaseList());
                               }})) {
  modulePage(QStringLiteral("Publish"), m_body, nullptr, this);
}

}  // namespace zelk
