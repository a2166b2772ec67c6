/*
 * Builds a page as a column without margins: the app bar, a body that takes the spare height, and
 * a foot bar when there are bottom actions. A screen either installs such a page once or derives
 * from PreviewScreen, whose rebuildPage() swaps in what buildPage() returns. The constructor
 * builds no page, so page() is null until the first rebuildPage().
 */
#include "shared/widgets/preview/preview_screen.h"

#include "design_system/zelk_app_bar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelk {

QWidget* buildPreviewPage(PreviewPageParts parts) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("preview-page"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new ZelkAppBar(parts.title);
  // The bar's own layout must be a QHBoxLayout: the leading widget goes ahead of what the bar put
  // there, the actions after it.
  auto* barRow = qobject_cast<QHBoxLayout*>(bar->layout());
  if (parts.leading != nullptr) barRow->insertWidget(0, parts.leading);
  barRow->setSpacing(8);
  for (QWidget* action : parts.actions) barRow->addWidget(action);
  column->addWidget(bar);
  column->addWidget(parts.body, 1);
  if (!parts.bottomActions.empty()) {
    auto* foot = new QWidget;
    foot->setObjectName(QStringLiteral("preview-bottom-bar"));
    auto* row = new QHBoxLayout(foot);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addStretch();
    for (QWidget* action : parts.bottomActions) row->addWidget(action);
    column->addWidget(foot);
  }
  return page;
}

void installPreviewPage(QWidget* screen, PreviewPageParts parts) {
  auto* layout = new QVBoxLayout(screen);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(buildPreviewPage(std::move(parts)));
}

PreviewScreen::PreviewScreen(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

void PreviewScreen::rebuildPage() {
  if (m_page != nullptr) {
    m_page->hide();
    // Losing its parent also takes the old page out of the layout, leaving the column to the new
    // one.
    m_page->setParent(nullptr);
    m_page->deleteLater();
  }
  m_page = buildPage();
  layout()->addWidget(m_page);
  if (isVisible()) {
    // Lay the new page out now, so its width-dependent body exists before
    // the next event.
    m_page->show();
    layout()->activate();
  }
}

}  // namespace zelk
