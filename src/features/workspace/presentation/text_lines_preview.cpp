/*
 * Draws the first lines of a text in a rounded box, ending in "…" when text is left over. linesAt
 * does the wrapping; the constructor, resizeEvent and changeEvent keep its result in m_lines,
 * which paintEvent draws without laying out again. Height follows from the line count, so a change
 * of width or font that alters it must reach the parent layout through updateGeometry.
 */
#include "features/workspace/presentation/text_lines_preview.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace zelk {

namespace {

// Past a few lines' worth nothing is drawn; laying out more would only cost.
constexpr qsizetype kLinesPreviewCharsPerLine = 400;
constexpr int kLinesPreviewPadding = 6;

}  // namespace

TextLinesPreview::TextLinesPreview(QString text, int maxLines, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_maxLines(std::max(1, maxLines)) {
  // The policy does not announce height for width, so a layout goes by sizeHint, which therefore
  // wraps at the present width.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  m_lines = linesFor(width());
}

QStringList TextLinesPreview::linesAt(const QString& text, const QFont& font, qreal width, int maxLines) {
  const QFontMetricsF metrics(font);
  if (text.isEmpty() || width <= 0 || maxLines <= 0) return {};
  // For 3 lines at most 1200 characters are laid out. Replacing line ends one for one below keeps
  // positions in start valid in text, which the comparison of next with text.size() relies on.
  QString start = text.left(kLinesPreviewCharsPerLine * maxLines);
  // Line ends stay line ends; a layout takes them as forced breaks.
  start.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(start, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  qsizetype next = 0;
  bool more = false;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // One line beyond the limit is made only to learn that text remains; it is not kept.
    if (lines.size() == maxLines) {
      more = true;
      break;
    }
    QString shown = start.mid(line.textStart(), line.textLength());
    while (!shown.isEmpty() && (shown.back() == QChar::LineSeparator || shown.back().isSpace())) shown.chop(1);
    lines << shown;
    next = line.textStart() + line.textLength();
  }
  layout.endLayout();
  more = more || next < text.size();
  if (more && !lines.isEmpty()) {
    // The last line gives way to "…", cut at a word where one fits.
    const QString ellipsis = QStringLiteral("\u2026");
    QString last = lines.back();
    // Each pass drops the last word, or one character where no space is left to cut at, so the
    // loop ends. "one two three" becomes "one two", then "one"; at worst "…" stands alone.
    while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width) {
      const qsizetype space = last.lastIndexOf(QLatin1Char(' '));
      last.truncate(space > 0 ? space : last.size() - 1);
    }
    while (!last.isEmpty() && last.back().isSpace()) last.chop(1);
    lines.back() = last + ellipsis;
  }
  return lines;
}

QStringList TextLinesPreview::linesFor(int width) const {
  return linesAt(m_text, font(), width - 2 * kLinesPreviewPadding, m_maxLines);
}

int TextLinesPreview::heightOf(int lines) const {
  // No lines still count as one, which leaves room for "(empty)". Three lines at 17.25 give 51.75,
  // rounded up to 52, plus 12 of padding: 64.
  return static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing() * std::max(1, lines))) + 2 * kLinesPreviewPadding;
}

int TextLinesPreview::heightForWidth(int width) const { return heightOf(static_cast<int>(linesFor(width).size())); }

QSize TextLinesPreview::sizeHint() const { return {200, heightForWidth(width() > 0 ? width() : 200)}; }

QSize TextLinesPreview::minimumSizeHint() const { return {40, heightOf(1)}; }

void TextLinesPreview::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QStringList lines = linesFor(width());
  if (lines == m_lines) return;
  // True for fewer lines too. Wrapping depends on width alone, so the height change this asks for
  // brings no further change of lines.
  const bool taller = lines.size() != m_lines.size();
  m_lines = lines;
  setAccessibleDescription(m_lines.join(QLatin1Char(' ')));
  if (taller) updateGeometry();
  update();
}

void TextLinesPreview::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Updates even if the lines are equal, since their height may differ.
  if (event->type() == QEvent::FontChange) {
    m_lines = linesFor(width());
    updateGeometry();
    update();
  }
}

void TextLinesPreview::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(palette.border);
  painter.setBrush(palette.surfaceRaised);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  painter.setFont(font());
  painter.setPen(m_text.isEmpty() ? palette.textMuted : palette.textPrimary);
  const QFontMetricsF metrics(font());
  // drawText takes the baseline, hence the ascent.
  qreal y = kLinesPreviewPadding + metrics.ascent();
  const QStringList lines = m_text.isEmpty() ? QStringList{QStringLiteral("(empty)")} : m_lines;
  for (const QString& line : lines) {
    painter.drawText(QPointF(kLinesPreviewPadding, y), line);
    y += metrics.lineSpacing();
  }
}

}  // namespace zelk
