/*
 * Builds a page of event tiles once, in the constructor, from a fixed table; each entry becomes a
 * card with its time and text, and the cards go into a scrolling column.
 */
#include "features/world/presentation/event_feed_screen.h"

#include "design_system/zelk_card.h"
#include "shared/widgets/preview/preview_parts.h"
#include "shared/widgets/preview/preview_screen.h"

#include <QScrollArea>

namespace zelk {

namespace {

// Newest first.
constexpr TextPair kEvents[] = {{"12:31", "Trade route reopened."},
                                {"11:48", "Zelk storm detected."},
                                {"10:22", "Kokuen patrol entered Region 7."},
                                {"09:41", "Food price increased 4.2%."}};

}  // namespace

EventFeedScreen::EventFeedScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("EventFeedScreen"));
  // Holds plain pointers and frees nothing, so the tiles must be handed on to scrollingColumn.
  // Their order is the table's, as nothing sorts by time.
  std::vector<QWidget*> tiles;
  for (const auto& [time, text] : kEvents) {
    auto* when = new PreviewLabel(QString::fromUtf8(time), ZelkTextRole::labelLarge, accentTextRole);
    tiles.push_back(new ZelkCard(plainRow({when, bodyText(QString::fromUtf8(text))}, {0, 1}, 16),
                                 QMargins(16, 12, 16, 12)));
  }
  installPreviewPage(this, {QStringLiteral("World Events"), scrollingColumn(tiles, 12)});
}

}  // namespace zelk
