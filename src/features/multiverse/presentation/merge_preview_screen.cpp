/*
 * Lists a fixed set of differences as cards, followed by a button, and installs them as one
 * scrolling page. The widgets are gathered in a vector first, so their order there is their order
 * on the page.
 */
#include "features/multiverse/presentation/merge_preview_screen.h"

#include "design_system/zelk_card.h"
#include "shared/widgets/preview/preview_parts.h"
#include "shared/widgets/preview/preview_screen.h"

#include <QPushButton>
#include <QScrollArea>

namespace zelk {

namespace {

// The kind becomes the card's title, while base and variant are joined into the line below it.
struct MergeChange {
  const char* kind;
  const char* base;
  const char* variant;
};
constexpr MergeChange kChanges[] = {{"Character", "Kael (base)", "Kael (variant)"},
                                    {"Location", "North Vale", "North Vale (rebuilt)"}};

}  // namespace

MergePreviewScreen::MergePreviewScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MergePreviewScreen"));
  std::vector<QWidget*> rows{heading(QStringLiteral("Changes to merge"), ZelkTextRole::titleLarge)};
  for (const MergeChange& change : kChanges) {
    // The first entry reads "Character" with "Kael (base)  →  Kael (variant)" beneath it.
    rows.push_back(listRowCard(previewIcon(QStringLiteral("compare_arrows")), QString::fromUtf8(change.kind),
                               QString::fromUtf8(change.base) + QStringLiteral("  →  ") +
                                   QString::fromUtf8(change.variant)));
  }
  // No action: the merge cannot be confirmed in the preview.
  QPushButton* confirm = previewButton(QStringLiteral("Confirm Merge"), {}, QStringLiteral("filled"));
  confirm->setObjectName(QStringLiteral("merge-confirm"));
  // Added after the loop so that the button comes below all the changes.
  rows.push_back(confirm);
  installPreviewPage(this, {QStringLiteral("Merge Preview"), scrollingColumn(rows)});
}

}  // namespace zelk
