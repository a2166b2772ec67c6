/*
 * Holds the small building blocks the inspectors are made of: text rows, clamped text, a grid of
 * asset counts, list rows, icon buttons, boxes and lines. The painted widgets read the palette
 * while painting, so a theme change needs just a repaint, whereas button icons are rendered ahead
 * and must be made again. Clamped text and the asset grid derive their height from their width,
 * and use the same helpers to measure and to paint so that both agree.
 */
#include "features/inspector/presentation/inspector_widgets.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/inspector/presentation/reference_inspector_panel.h"
#include "shared/widgets/themed_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace zelk {

namespace {

constexpr double kTileGap = 5;

}  // namespace

// ThemedLabel takes the weight before the colour, the reverse of the order here.
ThemedLabel* inspectorText(const QString& text, int pixelSize, PaletteColor color, int weight) {
  return new ThemedLabel(text, pixelSize, weight, std::move(color));
}

// The row is created without a parent, so the caller must place it in a layout or own it.
QWidget* inspectorPropertyRow(const QString& label, const QString& value, int labelWidth, int pixelSize,
                              PaletteColor valueColor, const QMargins& margins) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("inspector-property"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(margins);
  layout->setSpacing(0);
  ThemedLabel* caption = inspectorText(label, pixelSize, mutedText);
  caption->setFixedWidth(labelWidth);
  ThemedLabel* shown = inspectorText(value, pixelSize, std::move(valueColor));
  shown->setObjectName(QStringLiteral("inspector-property-value"));
  // A long value wraps beside the fixed-width caption, and the top alignment below keeps the
  // caption level with its first line.
  shown->setWordWrap(true);
  layout->addWidget(caption, 0, Qt::AlignTop);
  layout->addWidget(shown, 1, Qt::AlignTop);
  return row;
}

QColor accentColor(const ZelkPalette& palette) { return accentText(palette); }
QColor errorColor(const ZelkPalette& palette) { return dangerText(palette); }

ClampedText::ClampedText(const QString& text, int pixelSize, double lineHeight, int maxLines, PaletteColor color,
                         QWidget* parent)
    : QWidget(parent),
      m_text(text),
      m_pixelSize(pixelSize),
      m_lineHeight(lineHeight),
      m_maxLines(maxLines),
      m_color(std::move(color)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Makes layouts ask heightForWidth, without which the height would not follow the wrapped line
  // count.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

QFont ClampedText::textFont() const {
  QFont font = this->font();
  font.setPixelSize(m_pixelSize);
  return font;
}

// Rounded up to whole pixels: a 12 pixel font with a line height of 1.4 gives 16.8, so lines are
// 17 apart.
int ClampedText::lineStep() const { return static_cast<int>(std::ceil(m_pixelSize * m_lineHeight)); }

// Breaks the text for a width and returns at most m_maxLines lines, the last one elided if text is
// left over. Measuring and painting both call this, so the reported height matches the painted
// lines. An empty text or a width of 0 gives no lines and so a height of 0.
QStringList ClampedText::linesAt(int width) const {
  QStringList lines;
  if (width <= 0 || m_text.isEmpty()) return lines;
  const QFont font = textFont();
  const QFontMetricsF metrics(font);
  // A text layout breaks lines only at line separators, not at line feeds.
  QString text = m_text;
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(text, font);
  QTextOption option;
  // Breaks between words where possible, and inside a word that is wider than the line.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // With a limit of 3 this is true once two lines are stored. A limit of 0 or less never
    // matches, so the text is then not cut at all.
    if (lines.size() == m_maxLines - 1) {
      // The last allowed line takes the rest, cut to fit.
      const QString rest = text.mid(line.textStart()).simplified();
      // The rest was first reduced to single spaces, so explicit line breaks in it do not end up
      // in this one line. If it fits the width, nothing is cut.
      lines.push_back(metrics.elidedText(rest, Qt::ElideRight, width));
      break;
    }
    // Trimming drops the space or separator at which the line was broken.
    lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

int ClampedText::heightForWidth(int width) const {
  return static_cast<int>(linesAt(width).size()) * lineStep();
}

// The hint assumes a width of 200; the real height comes from heightForWidth.
QSize ClampedText::sizeHint() const { return {200, heightForWidth(200)}; }

void ClampedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setFont(textFont());
  painter.setPen(m_color(ZelkThemeContext::palette()));
  const int step = lineStep();
  int y = 0;
  for (const QString& line : linesAt(width())) {
    painter.drawText(QRect(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += step;
  }
}

InspectorAssetGrid::InspectorAssetGrid(std::vector<InspectorAssetCount> counts, QWidget* parent)
    : QWidget(parent), m_counts(std::move(counts)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setObjectName(QStringLiteral("inspector-asset-grid"));
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

// Four tiles and three gaps share the width, and a tile is slightly taller than wide. A width of
// 215 gives tiles of 50 by about 54.3; widths under 15 give 0 rather than a negative size.
QSizeF InspectorAssetGrid::tileSize(double width) {
  const double tileWidth = std::max(0.0, (width - 3 * kTileGap) / 4);
  return {tileWidth, tileWidth / 0.92};
}

int InspectorAssetGrid::heightForWidth(int width) const {
  // Without this, zero rows would count as minus one gap and give a height of -5.
  if (m_counts.empty()) return 0;
  // Rounds up to full rows, so 5 counts need 2. At a width of 215 that is 2 * 54.35 + 5, rounded
  // up to 114.
  const int rows = static_cast<int>((m_counts.size() + 3) / 4);
  return static_cast<int>(std::ceil(rows * tileSize(width).height() + (rows - 1) * kTileGap));
}

void InspectorAssetGrid::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QSizeF tile = tileSize(width());
  const qreal ratio = paintPixelRatio(painter);
  QFont labelFont = font();
  labelFont.setPixelSize(11);
  QFont countFont = font();
  countFont.setPixelSize(11);
  const QFontMetricsF labelMetrics(labelFont);
  const QFontMetricsF countMetrics(countFont);
  for (std::size_t index = 0; index < m_counts.size(); ++index) {
    const InspectorAssetCount& count = m_counts[index];
    // The remainder is the column and the quotient the row: index 5 lands in column 1 of row 1, at
    // x 55 for a width of 215.
    const QRectF box(static_cast<double>(index % 4) * (tile.width() + kTileGap),
                     static_cast<double>(index / 4) * (tile.height() + kTileGap), tile.width(), tile.height());
    paintInspectorBox(painter, box, palette.border, palette.surface, 5);
    const QRectF inner = box.adjusted(5, 5, -5, -5);
    // Icon, gap, label, gap and count, in the order they are painted below. Changing a step there
    // means changing this sum too.
    const double contentHeight = 15 + 3 + labelMetrics.height() + 2 + countMetrics.height();
    // Centres the stack in the tile, or starts it at the top when the tile is too low for it.
    double y = inner.top() + std::max(0.0, (inner.height() - contentHeight) / 2);
    const QPixmap icon = ZelkIcons::pixmap(count.icon, 15, palette.textMuted, ratio);
    painter.drawPixmap(QPointF(inner.center().x() - 7.5, y), icon);
    y += 15 + 3;
    painter.setFont(labelFont);
    painter.setPen(palette.textMuted);
    painter.drawText(QRectF(inner.left(), y, inner.width(), labelMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     labelMetrics.elidedText(count.label, Qt::ElideRight, inner.width()));
    y += labelMetrics.height() + 2;
    painter.setFont(countFont);
    painter.setPen(palette.textSecondary);
    painter.drawText(QRectF(inner.left(), y, inner.width(), countMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     count.count);
  }
}

// Lays out an icon, two elided text lines and a delete button. The tap action is stored for
// mouseReleaseEvent, while the delete action goes straight to the button's signal.
InspectorListRow::InspectorListRow(const QString& icon, Line first, Line second, const QString& deleteName,
                                   const QString& deleteTooltip, std::function<void()> onTap,
                                   std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->setSpacing(10);
  layout->addWidget(new ZelkIconView(icon, 16, accentColor), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  for (Line* line : {&first, &second}) {
    ThemedLabel* label = inspectorText(line->text, line->pixelSize, line->color);
    label->setObjectName(line->objectName);
    label->setElided(true);
    texts->addWidget(label);
  }
  layout->addLayout(texts, 1);
  auto* remover = new QToolButton(this);
  remover->setObjectName(deleteName);
  remover->setToolTip(deleteTooltip);
  remover->setAutoRaise(true);
  setInspectorButtonIcon(remover, QStringLiteral("delete_outline"), 16, mutedText);
  connect(remover, &QToolButton::clicked, this, std::move(onDelete));
  layout->addWidget(remover, 0, Qt::AlignVCenter);
}

void InspectorListRow::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the row cancels the tap. m_onTap must hold a function, as calling an empty
  // std::function throws.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onTap();
}

void setInspectorButtonIcon(QAbstractButton* button, const QString& icon, int size, PaletteColor color) {
  // Captures by value because the connection below runs this long after the function has returned.
  const auto paint = [button, icon, size, color] {
    button->setIcon(ZelkIcons::icon(icon, color(ZelkThemeContext::palette()), size));
  };
  button->setIconSize({size, size});
  paint();
  // The button is the context object, so the connection ends with it and the captured pointer is
  // not used afterwards.
  QObject::connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, button, paint);
}

void paintInspectorBox(QPainter& painter, const QRectF& box, const QColor& edge, const QBrush& fill, double radius) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(edge, 1));
  painter.setBrush(fill);
  // A 1 wide pen is centred on its path, so the inset of 0.5 keeps the stroke inside the box and
  // on whole pixels when the box is.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

namespace {

// A divider one pixel high that takes the layout's width and fills itself with the border colour.
class LineView final : public QWidget {
 public:
  explicit LineView(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ZelkThemeContext::palette().border);
  }
};

}  // namespace

QWidget* inspectorLine(QWidget* parent) { return new LineView(parent); }

}  // namespace zelk
