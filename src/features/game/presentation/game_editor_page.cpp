/*
 * Turns a sample of plain C strings into a complete editor page. The app-bar buttons are built at
 * once, while the three panes go to previewPanes as functions paired with their widths. The body
 * it returns, the title and the buttons then go to installPreviewPage.
 */
#include "features/game/presentation/game_editor_page.h"

#include "shared/widgets/preview/preview_panes.h"
#include "shared/widgets/preview/preview_parts.h"
#include "shared/widgets/preview/preview_screen.h"

#include <QPushButton>

namespace zelk {

void installGameEditorPage(QWidget* screen, const GameEditorSample& sample) {
  std::vector<QWidget*> actions;
  for (const auto& [label, iconName, filled] : sample.actions) {
    // The buttons have no action, so they show disabled.
    actions.push_back(previewButton(QString::fromUtf8(label), QString::fromUtf8(iconName),
                                    filled ? QStringLiteral("filled") : QStringLiteral("text")));
  }
  // The three builders capture the sample by value, so they stay usable after the caller's
  // reference has gone.
  const auto side = [sample](bool) { return iconRowColumn(QString::fromUtf8(sample.sideHeading), sample.entries); };
  // The box gets 320 in the narrow layout and 0 in the wide one.
  const auto centre = [sample](bool wide) { return placeholderBox(QString::fromUtf8(sample.caption), wide ? 0 : 320); };
  const auto inspector = [sample](bool) {
    std::vector<QWidget*> rows{heading(QStringLiteral("Inspector"))};
    for (QWidget* row : labelValueRows(sample.inspector, {.labelWidth = 90})) rows.push_back(row);
    return plainColumn(rows, 4);
  };
  BreakpointView* body =
      previewPanes({QString::fromUtf8(sample.name), 1000, 16}, {{side, 180}, {centre}, {inspector, 220}});
  installPreviewPage(screen, {QString::fromUtf8(sample.title), body, std::move(actions)});
}

}  // namespace zelk
