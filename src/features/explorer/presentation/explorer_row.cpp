/*
 * Draws one clickable explorer row and works out how tall it must be. The text and style come in
 * at construction, and the size hints, the resize handler and the painting all work from them.
 * linesAt decides how the label breaks at a given width; heightFor turns that into a height, and
 * painting without a subtitle draws the same lines. paintEvent works out the label's edges itself,
 * so its margins and fonts must stay in step with labelSpan.
 */
#include "features/explorer/presentation/explorer_row.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QPainter>

namespace zelk {

namespace {
constexpr int kIconSize = 16;
constexpr int kLineGap = 8;
}

ExplorerRow::ExplorerRow(const QString& label, ExplorerRowStyle style, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_style(std::move(style)) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // An empty std::function throws when called, so a row without an action gets no connection and a
  // click does nothing.
  if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize ExplorerRow::sizeHint() const { return {160, heightFor(width())}; }
QSize ExplorerRow::minimumSizeHint() const { return {40, heightFor(width())}; }

// Bold text is usually wider, so selecting a row can change where its label breaks; measuring and
// painting both take this font.
QFont ExplorerRow::labelFont() const {
  QFont font = this->font();
  font.setPixelSize(12);
  font.setBold(m_style.selected);
  return font;
}

// With indent 8, an icon and width 200, left is 8 + 16 + 8 = 32 and right is 192, leaving 160
// pixels; a count 14 pixels wide moves right to 170. The count is measured in the row's own font,
// without the selection's bold, because it is painted that way.
std::pair<int, int> ExplorerRow::labelSpan(int width) const {
  const int left = m_style.indent + (m_style.icon.isEmpty() ? 0 : kIconSize + 8);
  int right = width - 8;
  if (m_style.count) {
    QFont font = this->font();
    font.setPixelSize(12);
    right -= QFontMetrics(font).horizontalAdvance(QString::number(*m_style.count)) + 8;
  }
  return {left, std::max(left, right)};
}

QStringList ExplorerRow::linesAt(int width) const {
  const QFontMetrics metrics(labelFont());
  const auto [left, right] = labelSpan(width);
  const int room = right - left;
  const QString label = text();
  if (!m_style.wrap || !m_style.subtitle.isEmpty() || metrics.horizontalAdvance(label) <= room) {
    return {metrics.elidedText(label, Qt::ElideRight, room)};
  }
  // The longest run of words that fits, then the rest on the second line.
  const QStringList words = label.split(QLatin1Char(' '));
  // Starts at one so that a first word wider than the room still goes on the first line, where it
  // is elided.
  qsizetype taken = 1;
  while (taken < words.size() &&
         metrics.horizontalAdvance(words.mid(0, taken + 1).join(QLatin1Char(' '))) <= room) {
    ++taken;
  }
  return {metrics.elidedText(words.mid(0, taken).join(QLatin1Char(' ')), Qt::ElideRight, room),
          metrics.elidedText(words.mid(taken).join(QLatin1Char(' ')), Qt::ElideRight, room)};
}

int ExplorerRow::heightFor(int width) const {
  const int lines = int(linesAt(width).size());
  if (lines < 2) return m_style.height;
  // With a line spacing of 15, two lines need 2 * 15 + 8 = 38 pixels, which beats the default 28;
  // a larger style height wins instead.
  return std::max(m_style.height, lines * QFontMetrics(labelFont()).lineSpacing() + kLineGap);
}

QStringList ExplorerRow::shownLines() const { return linesAt(width()); }

void ExplorerRow::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  // The height follows the width, which the pane decides.
  if (m_style.wrap && height() != heightFor(width())) {
    // This causes another resize event, which stops at the check above because the width is the
    // same and the height now matches.
    setFixedHeight(heightFor(width()));
    updateGeometry();
  }
}

void ExplorerRow::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -1);
  // A selected row with tintSelected off falls through, so it still shows the fainter hover or
  // focus wash.
  if (m_style.selected && m_style.tintSelected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(palette.accent, 0.12));
    painter.drawRoundedRect(box, 6, 6);
  } else if (underMouse() || hasFocus()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(palette.textPrimary, 0.05));
    painter.drawRoundedRect(box, 6, 6);
  }
  int x = m_style.indent;
  const QColor ink = m_style.error ? palette.danger : (m_style.selected ? palette.textPrimary : palette.textSecondary);
  if (!m_style.icon.isEmpty()) {
    const QColor iconInk = m_style.selected ? palette.accentBright : palette.textMuted;
    painter.drawPixmap(x, (height() - kIconSize) / 2,
                       ZelkIcons::pixmap(m_style.icon, kIconSize, iconInk, paintPixelRatio(painter)));
    x += kIconSize + 8;
  }
  int right = width() - 8;
  QFont font = this->font();
  font.setPixelSize(12);
  if (m_style.count) {
    painter.setFont(font);
    painter.setPen(palette.textMuted);
    const QString count = QString::number(*m_style.count);
    const int countWidth = painter.fontMetrics().horizontalAdvance(count);
    painter.drawText(QRect(right - countWidth, 0, countWidth, height()), Qt::AlignVCenter | Qt::AlignRight, count);
    right -= countWidth + 8;
  }
  font = labelFont();
  painter.setFont(font);
  painter.setPen(ink);
  const QFontMetrics metrics(font);
  QString label = text();
  if (!m_style.subtitle.isEmpty()) {
    // The label takes its natural width up to the count, and the subtitle gets what remains, down
    // to nothing.
    const int labelWidth = std::min(metrics.horizontalAdvance(label), std::max(0, right - x));
    painter.drawText(QRect(x, 0, labelWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(label, Qt::ElideRight, labelWidth));
    QFont small = font;
    small.setBold(false);
    small.setPixelSize(11);
    painter.setFont(small);
    painter.setPen(palette.textMuted);
    const int subtitleX = x + labelWidth + 6;
    painter.drawText(QRect(subtitleX, 0, std::max(0, right - subtitleX), height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(small).elidedText(m_style.subtitle, Qt::ElideRight, std::max(0, right - subtitleX)));
    return;
  }
  painter.drawText(QRect(x, 0, std::max(0, right - x), height()), Qt::AlignVCenter | Qt::AlignLeft,
                   shownLines().join(QLatin1Char('\n')));
}

}  // namespace zelk
