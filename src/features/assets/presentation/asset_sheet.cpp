#include "features/assets/presentation/asset_sheet.h"

#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The badge: the icon in the primary colour on that colour at 14 %.
class Badge final : public QWidget {
 public:
  Badge(QString icon, QWidget* parent) : QWidget(parent), m_icon(std::move(icon)) { setFixedSize(44, 44); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QColor primary = ZelkThemeContext::palette().accent;
    QColor tint = primary;
    tint.setAlphaF(0.14);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(rect());
    const QPixmap icon = ZelkIcons::pixmap(m_icon, 22, primary, devicePixelRatioF());
    painter.drawPixmap(QRectF(11, 11, 22, 22), icon, QRectF(icon.rect()));
  }

 private:
  QString m_icon;
};

// Pairs of cards side by side; an odd last card alone at full width.
QWidget* twoColumns(const std::vector<QWidget*>& cards) {
  auto* columns = new QWidget;
  columns->setObjectName(QStringLiteral("asset-sheet-cards"));
  auto* rows = new QVBoxLayout(columns);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(AssetSheet::kGap);
  for (std::size_t index = 0; index < cards.size(); index += 2) {
    auto* pair = new QHBoxLayout;
    pair->setSpacing(AssetSheet::kGap);
    pair->addWidget(cards[index], 1, Qt::AlignTop);
    if (index + 1 < cards.size()) pair->addWidget(cards[index + 1], 1, Qt::AlignTop);
    rows->addLayout(pair);
  }
  rows->addStretch(1);
  return columns;
}

}  // namespace

AssetSheet::AssetSheet(QWidget* header, QWidget* primary, std::vector<QWidget*> cards, QWidget* parent)
    : QScrollArea(parent),
      m_content(new QWidget),
      m_header(header),
      m_primary(primary),
      m_cards(std::move(cards)) {
  setObjectName(QStringLiteral("asset-sheet"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_content->setObjectName(QStringLiteral("asset-sheet-content"));
  m_column = new QVBoxLayout(m_content);
  m_column->setContentsMargins(16, 16, 16, 16);
  m_column->setSpacing(0);
  m_header->setParent(m_content);
  m_column->addWidget(m_header);
  m_column->addSpacing(kGap);
  setWidget(m_content);
  arrange(wideAt(width()));
}

void AssetSheet::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  const bool wide = wideAt(event->size().width());
  if (wide != m_wide) arrange(wide);
}

void AssetSheet::arrange(bool wide) {
  m_wide = wide;
  // The views move to a new body; the old one goes without them.
  auto* body = new QWidget(m_content);
  body->setObjectName(QStringLiteral("asset-sheet-body"));
  if (wide) {
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    row->addWidget(m_primary, 4, Qt::AlignTop);
    row->addWidget(twoColumns(m_cards), 7);
  } else {
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    column->addWidget(m_primary);
    for (QWidget* card : m_cards) column->addWidget(card);
    column->addStretch(1);
  }
  if (m_body != nullptr) {
    m_column->removeWidget(m_body);
    m_body->hide();
    m_body->deleteLater();
  }
  m_body = body;
  m_column->addWidget(body, 1);
  body->show();
}

QString AssetSheetHeader::subtitleLine(const QString& subtitle, const QString& extra) {
  return extra.isEmpty() ? subtitle : subtitle + QStringLiteral("  \u00B7  ") + extra;
}

AssetSheetHeader::AssetSheetHeader(const QString& icon, const QString& title, const QString& subtitle,
                                   const QString& extra, std::vector<QWidget*> trailing, QWidget* parent)
    : QWidget(parent), m_icon(icon) {
  setObjectName(QStringLiteral("asset-sheet-header"));
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(new Badge(icon, inner), 0, Qt::AlignVCenter);
  row->addSpacing(14);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* heading = new ThemedLabel(title, 24, 400, [](const ZelkPalette& p) { return p.textPrimary; }, inner);
  heading->setObjectName(QStringLiteral("asset-sheet-header-title"));
  heading->setElided(true);
  texts->addWidget(heading);
  auto* line = new ThemedLabel(subtitleLine(subtitle, extra), 14, 400,
                               [](const ZelkPalette& p) { return p.textSecondary; }, inner);
  line->setObjectName(QStringLiteral("asset-sheet-header-subtitle"));
  line->setWordWrap(true);
  line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2);
  texts->addWidget(line);
  row->addLayout(texts, 1);
  for (QWidget* view : trailing) {
    view->setParent(inner);
    row->addWidget(view, 0, Qt::AlignVCenter);
  }
  auto* card = new ZelkCard(inner, QMargins(16, 12, 8, 12));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
}

}  // namespace zelk
