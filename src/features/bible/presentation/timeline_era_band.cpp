/*
 * Turns a list of eras into a row of clickable cards and paints each card by hand. The band's
 * constructor makes the cards once, and each resize works out their shared width again, places
 * them and sizes the strip that the scroll area moves. Which card is selected is fixed when it is
 * made: a click only reports the era's id through the callback, so highlighting another era takes
 * a new band.
 */
#include "features/bible/presentation/timeline_era_band.h"

#include "features/poster/presentation/poster_style.h"
#include "features/poster/presentation/poster_text.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace zelk {

TimelineEraBand::TimelineEraBand(std::vector<TimelineEraModel> eras, QString selectedId,
                                 std::function<void(QString)> onEra, QWidget* parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)), m_strip(new QWidget) {
  setObjectName(QStringLiteral("timeline-era-band"));
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The strip keeps the size layoutCards gives it, which may be wider than the viewport; that is
  // what makes it scroll.
  m_scroll->setWidgetResizable(false);
  m_scroll->viewport()->setAutoFillBackground(false);
  m_strip->setAutoFillBackground(false);
  // The strip was made without a parent; from here the scroll area owns it.
  m_scroll->setWidget(m_strip);
  for (const TimelineEraModel& era : eras) {
    auto* card = new TimelineEraCard(era, era.id == selectedId, m_strip);
    // Copied for the handler, because `era` refers into the constructor's own parameter, which is
    // gone by the time of a click.
    const QString id = era.id;
    connect(card, &QAbstractButton::clicked, this, [onEra, id] {
      if (onEra) onEra(id);
    });
    m_cards.push_back(card);
  }
}

// Shares the width left after the gaps, then clamps it. Three eras in 1000 give (1000 - 24) / 3 =
// 325.3, cut to 320; five give 190.4, raised to 220. A count of zero skips the division.
double TimelineEraBand::cardWidth(int count, double available) {
  const double width = count <= 0 ? available : (available - kGap * (count - 1)) / count;
  return std::clamp(width, kMinCard, kMaxCard);
}

// With just one label blank the dash stays: a start of "1200" and no end gives "1200 – ".
QString TimelineEraBand::range(const TimelineEraModel& era) {
  const QString start = era.startLabel.value_or(QString()).trimmed();
  const QString end = era.endLabel.value_or(QString()).trimmed();
  if (start.isEmpty() && end.isEmpty()) return QStringLiteral("No dates yet");
  return start + QStringLiteral(" \u2013 ") + end;
}

void TimelineEraBand::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the scroll area, so it is sized by hand to fill the band.
  m_scroll->setGeometry(rect());
  layoutCards();
}

void TimelineEraBand::layoutCards() {
  const int count = int(m_cards.size());
  const double card = cardWidth(count, width());
  // The half unit absorbs rounding in the division, so cards that exactly fill the width do not
  // count as scrolling. Five cards of 220 with four gaps take 1148, so they scroll in a width of
  // 1000.
  const bool scrolls = count * card + kGap * std::max(0, count - 1) > width() + 0.5;
  // Room for the scroll bar under the cards when they scroll.
  const int barHeight = scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
  const int cardHeight = std::max(0, height() - barHeight);
  double x = 0;
  for (QAbstractButton* each : m_cards) {
    // The running position stays a double and is rounded for each card, so rounding errors do not
    // add up along the row.
    each->setGeometry(int(std::lround(x)), 0, int(std::lround(card)), cardHeight);
    x += card + kGap;
  }
  // The loop leaves one gap too many behind the last card. Without cards the difference is -12 and
  // the band's width wins.
  m_strip->resize(std::max(width(), int(std::lround(x - kGap))), cardHeight);
}

TimelineEraCard::TimelineEraCard(const TimelineEraModel& era, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_name(era.name.toUpper()), m_range(TimelineEraBand::range(era)), m_selected(selected) {
  setObjectName(QStringLiteral("timeline-era-band-") + era.id);
  setCursor(Qt::PointingHandCursor);
  setCheckable(true);
  // A click flips this state and the handler below sets it back; the second toggled signal finds
  // nothing left to change, so the exchange ends there.
  setChecked(selected);
  // Tapping never unchecks: the card stays what the poster shows.
  connect(this, &QAbstractButton::toggled, this, [this](bool) { setChecked(m_selected); });
  setProperty("selected", selected);
  // The name as written, since m_name holds the upper-case form used for painting.
  setAccessibleName(era.name);
  setAccessibleDescription(m_range);
  setToolTip(era.name);
}

void TimelineEraCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double border = m_selected ? 2.0 : 1.0;
  // A stroke is centred on its path, so half its width is taken off each side to keep it inside
  // the card.
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  QColor fill = m_selected ? poster::kStrongFill : poster::kCellFill;
  if (m_selected) fill.setAlphaF(0.38);
  painter.setBrush(fill);
  painter.setPen(QPen(m_selected ? poster::kAccent : poster::kBorder, border));
  painter.drawRoundedRect(box, 6, 6);
  // The hover tint goes over the fill but under the text, and the selected card does without it.
  if (m_hovered && !m_selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(poster::kHover);
    painter.drawRoundedRect(box, 6, 6);
  }
  const QRectF inner = QRectF(rect()).adjusted(14, 10, -14, -10);
  const poster::TextStyle nameStyle = poster::titleStyle().withSize(14).withWeight(m_selected ? 600 : 500);
  const poster::TextStyle rangeStyle = poster::smallStyle().withColor(m_selected ? poster::kText : poster::kMuted);
  const double nameHeight = nameStyle.lineSpacing() + 4;
  const double rangeHeight = rangeStyle.lineSpacing() + 2;
  // Centres the two lines as one block. If they are taller than the inner area, the offset stops
  // at zero and the name starts at its top edge.
  const double top = inner.top() + std::max(0.0, (inner.height() - nameHeight - rangeHeight) / 2);
  paintPosterText(painter, QRectF(inner.left(), top, inner.width(), nameHeight), m_name, nameStyle, 1, false,
                  Qt::AlignLeft);
  paintPosterText(painter, QRectF(inner.left(), top + nameHeight, inner.width(), rangeHeight), m_range, rangeStyle, 1,
                  false, Qt::AlignLeft);
}

void TimelineEraCard::enterEvent(QEnterEvent* event) {
  m_hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void TimelineEraCard::leaveEvent(QEvent* event) {
  m_hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace zelk
