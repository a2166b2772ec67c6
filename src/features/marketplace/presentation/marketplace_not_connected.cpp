/*
 * A notice panel with an icon beside a title and a message. The constructor arranges the children,
 * and paintEvent draws the tinted, bordered box behind them, so the two share the same outer
 * bounds.
 */
#include "features/marketplace/presentation/marketplace_not_connected.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

MarketplaceNotConnected::MarketplaceNotConnected(const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("marketplace-not-connected"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(14);
  // Aligned to the top so the icon stays beside the title when the message wraps over several
  // lines.
  row->addWidget(new ZelkIconView(QStringLiteral("marketplace_storefront"), 24,
                                  [](const ZelkPalette& palette) { return palette.accentBright; }, this),
                 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  QLabel* heading = sizedLabel(title, 15, 600);
  heading->setObjectName(QStringLiteral("marketplace-not-connected-title"));
  QLabel* body = sizedLabel(message, 14, 400, [](const ZelkPalette& palette) { return palette.textSecondary; });
  body->setObjectName(QStringLiteral("marketplace-not-connected-message"));
  body->setWordWrap(true);
  texts->addWidget(heading);
  texts->addWidget(body);
  // The stretch gives the texts all the width the icon leaves, which the wrapping message needs.
  row->addLayout(texts, 1);
}

// The palette is read on each paint, so a repaint is enough to pick up changed colours. The
// half-pixel inset keeps the 1 px outline from being cut off at the widget's edges.
void MarketplaceNotConnected::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette.border, 1));
  painter.setBrush(withAlpha(palette.accent, 0.1));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace zelk
