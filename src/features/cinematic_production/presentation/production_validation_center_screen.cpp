/*
 * Turns a list of issues into a heading with their count and one warning row per issue, or a
 * success row when the list is empty. Everything is built once in the constructor, and the class
 * has no method to replace the issues, so showing a new list takes a new screen. The refresh
 * button just gets the callback passed in.
 */
#include "features/cinematic_production/presentation/production_validation_center_screen.h"

#include "design_system/zelk_card.h"
#include "design_system/zelk_palette.h"
#include "shared/widgets/preview/preview_parts.h"
#include "shared/widgets/preview/preview_screen.h"

#include <QScrollArea>
#include <QToolButton>

namespace zelk {

namespace {

// Passed as a function, not as a colour, so the palette is supplied by whoever calls it.
QColor warningColor(const ZelkPalette& palette) { return palette.warning; }

}  // namespace

ProductionValidationCenterScreen::ProductionValidationCenterScreen(QList<ProductionValidationIssue> issues,
                                                                   std::function<void()> refresh, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ProductionValidationCenterScreen"));
  QToolButton* refreshButton = previewIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), refresh);
  refreshButton->setObjectName(QStringLiteral("production-validation-refresh"));
  std::vector<QWidget*> rows{
      heading(QString::number(issues.size()) + QStringLiteral(" validation issue(s)"), ZelkTextRole::headlineSmall)};
  if (issues.isEmpty()) {
    // With no issues the heading reads "0 validation issue(s)" and the loop below adds nothing, so
    // this is the sole row under it.
    rows.push_back(listRowCard(previewIcon(QStringLiteral("check_circle"), successRole),
                               QStringLiteral("No production issues found.")));
  }
  for (const ProductionValidationIssue& issue : issues) {
    rows.push_back(listRowCard(previewIcon(QStringLiteral("warning"), warningColor), issue.title, issue.detail));
  }
  installPreviewPage(this, {QStringLiteral("Production Validation Center"), scrollingColumn(rows), {refreshButton}});
}

}  // namespace zelk
