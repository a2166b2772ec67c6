/*
 * Builds the common pieces of a screen, from coloured labels, framed boxes and rows up to a whole
 * page, plus containers that arrange themselves by width. Colours are passed as functions of the
 * palette: coloured labels and backgrounds evaluate theirs at once and again on themeChanged,
 * while the framed boxes look theirs up at each paint. Builders called without a parent hand back
 * an unparented widget, which the caller has to place in a layout or give a parent. ResponsiveView
 * and SidePanelLayout rebuild their content when the width crosses a breakpoint, whereas RatioGrid
 * keeps its cards and repositions them on resize.
 */
#include "features/studio/presentation/module_screen_kit.h"

#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/retire_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

// HexArgb keeps the colour's alpha, so a translucent palette colour stays translucent in the style
// sheet.
void applyColour(QLabel* label, const PaletteColour& colour) {
  label->setStyleSheet(QStringLiteral("color: %1;").arg(colour(ZelkThemeContext::palette()).name(QColor::HexArgb)));
}

// A style sheet also reaches the widget's descendants, so the rule selects on the zelkPaint
// property; without the selector, each child would take the background and divider too. The
// property has to be set before this runs, as setPaletteBackground does.
void applyBackground(QWidget* widget, const PaletteColour& colour, bool bottomDivider) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QString rule = QStringLiteral("*[zelkPaint=\"1\"] { background-color: %1; border: none;").arg(colour(palette).name());
  if (bottomDivider) rule += QStringLiteral(" border-bottom: 1px solid %1;").arg(palette.divider.name());
  widget->setStyleSheet(rule + QStringLiteral(" }"));
}

// A rounded, bordered box behind a chip's content.
class ChipFrame final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surface);
    // Half a pixel of inset on each side puts the one-pixel outline on pixel centres and wholly
    // inside the widget, where it is neither blurred nor cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, 8, 8);
  }
};

// A rounded box, filled and bordered as asked.
class RoundedFrame final : public QWidget {
 public:
  RoundedFrame(PaletteColour fill, bool bordered, int radius)
      : m_fill(std::move(fill)), m_bordered(bordered), m_radius(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_bordered ? QPen(palette.border, 1) : QPen(Qt::NoPen));
    // An empty fill function is allowed and leaves the inside unpainted, so the parent shows
    // through.
    painter.setBrush(m_fill ? QBrush(m_fill(palette)) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
  }

 private:
  PaletteColour m_fill;
  bool m_bordered;
  int m_radius;
};

}  // namespace

// The frame takes over the child through its layout. The padding is measured from the frame's
// edge, so the outline is drawn within it.
QWidget* roundedPanel(QWidget* child, PaletteColour fill, bool bordered, int radius, int padding) {
  auto* frame = new RoundedFrame(std::move(fill), bordered, radius);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(padding, padding, padding, padding);
  // A panel taller than its content (a grid cell) keeps it in the middle.
  layout->addWidget(child, 0, Qt::AlignVCenter);
  return frame;
}

QWidget* iconLabel(const QString& icon, int iconSize, PaletteColour iconColour, QLabel* label) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(new ZelkIconView(icon, iconSize, std::move(iconColour), row), 0, Qt::AlignVCenter);
  label->setParent(row);
  // The stretch gives the label the width left over by the icon, which stays at its own size.
  layout->addWidget(label, 1, Qt::AlignVCenter);
  return row;
}

namespace {

// One line of text, scaled down to fit its width.
class FittedLabel final : public QLabel {
 public:
  using QLabel::QLabel;

  // A minimum width of zero lets a layout squeeze the label below the width of its text; otherwise
  // the text would hold the label open and paintEvent would have nothing to shrink.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  // Draws the text itself instead of calling QLabel, scaling around the left edge and vertical
  // centre. Text that already fits keeps a scale of 1 and is never enlarged.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRectF box = contentsRect();
    const qreal natural = QFontMetricsF(font()).horizontalAdvance(text());
    const qreal scale = natural > box.width() && natural > 0 ? box.width() / natural : 1.0;
    painter.translate(box.left(), box.center().y());
    painter.scale(scale, scale);
    // The rectangle is in scaled coordinates, so its height is divided by the scale to cover the
    // box again. With a box 100 by 20 and text 200 wide, the scale is 0.5 and the rectangle runs
    // from -20 to 20, which lands on -10 to 10 around the centre. The extra unit of width allows
    // for rounding in the measured text.
    painter.drawText(QRectF(0, -box.height() / (2 * scale), natural + 1, box.height() / scale),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
  }
};

// Shared by sizedLabel and fittedLabel. An empty colour function falls back to the primary text
// colour before the lambda copies it, so the lambda can call it unchecked.
QLabel* styleSized(QLabel* label, int pixelSize, int weight, PaletteColour colour) {
  if (!colour) colour = [](const ZelkPalette& palette) { return palette.textPrimary; };
  const auto apply = [label, pixelSize, weight, colour] {
    label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3;")
                             .arg(pixelSize)
                             .arg(weight)
                             .arg(colour(ZelkThemeContext::palette()).name(QColor::HexArgb)));
  };
  apply();
  // The label is the connection's context object, so the connection ends with the label and the
  // captured pointer is not used after its deletion.
  QObject::connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, label, apply);
  return label;
}

}  // namespace

QLabel* sizedLabel(const QString& text, int pixelSize, int weight, PaletteColour colour) {
  return styleSized(new QLabel(text), pixelSize, weight, std::move(colour));
}

QLabel* fittedLabel(const QString& text, int pixelSize, int weight, PaletteColour colour) {
  return styleSized(new FittedLabel(text), pixelSize, weight, std::move(colour));
}

// The colour function must not be empty: it is called at once, without the fallback that
// styleSized has.
QLabel* paletteLabel(const QString& text, ZelkTextRole role, PaletteColour colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setTextRole(label, role);
  applyColour(label, colour);
  QObject::connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, label,
                   [label, colour = std::move(colour)] { applyColour(label, colour); });
  return label;
}

// A plain QWidget paints a style sheet background only with WA_StyledBackground set. Call this
// once per widget, since each call connects another theme handler that rewrites the sheet.
void setPaletteBackground(QWidget* widget, PaletteColour colour, bool bottomDivider) {
  widget->setAttribute(Qt::WA_StyledBackground);
  widget->setProperty("zelkPaint", QStringLiteral("1"));
  applyBackground(widget, colour, bottomDivider);
  QObject::connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, widget,
                   [widget, colour = std::move(colour), bottomDivider] { applyBackground(widget, colour, bottomDivider); });
}

QLabel* styledLabel(const QString& text, ZelkTextRole role, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setTextRole(label, role);
  return label;
}

// Appends a bare declaration, so the existing sheet must be empty or a list of declarations ending
// in a semicolon, as applyColour and styleSized write it, not a rule with a selector.
void emphasise(QLabel* label, int weight) {
  label->setStyleSheet(label->styleSheet() + QStringLiteral("font-weight: %1;").arg(weight));
}

// A page passed in is filled and returned, otherwise a new one is made. It must not have a layout
// yet, because Qt will not install a second one.
QWidget* modulePage(const QString& title, QWidget* body, QWidget* action, QWidget* page) {
  if (page == nullptr) page = new QWidget;
  page->setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(page, QStringLiteral("canvas"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new ZelkAppBar(title, page);
  setPaletteBackground(bar, [](const ZelkPalette& palette) { return palette.surface; }, true);
  // The cast is unchecked and relies on the app bar's layout being a QHBoxLayout. The action goes
  // after whatever the bar already holds.
  if (action != nullptr) static_cast<QHBoxLayout*>(bar->layout())->addWidget(action);
  layout->addWidget(bar);
  layout->addWidget(body, 1);
  return page;
}

// Returns the scroll area and, through the out parameter, the layout to add items to. That layout
// belongs to the scrolled content, so it must not be used after the scroll area is gone.
QScrollArea* scrollingColumn(QVBoxLayout** column, int margin, int spacing) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, so cards wrap to it and scroll vertically.
  scroll->setWidgetResizable(true);
  auto* content = new QWidget;
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(margin, margin, margin, margin);
  outer->setSpacing(0);
  // The column keeps to the top through the stretch below it: aligning the
  // layout instead would size it by its size hint and cut cards whose height
  // follows their width.
  auto* layout = new QVBoxLayout;
  layout->setSpacing(spacing);
  outer->addLayout(layout);
  outer->addStretch(1);
  scroll->setWidget(content);
  *column = layout;
  return scroll;
}

QWidget* centredText(const QString& text, PaletteColour colour, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  // An empty colour function is valid here and leaves the label with the colour of its text role.
  QLabel* label = colour ? paletteLabel(text, ZelkTextRole::bodyLarge, std::move(colour))
                         : styledLabel(text, ZelkTextRole::bodyLarge);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  layout->addWidget(label, 1, Qt::AlignCenter);
  return box;
}

// An empty icon or subtitle and a null trailing widget are left out altogether, so they leave no
// gap. The texts take the spare width, which pushes the trailing widget to the right edge.
QWidget* listRow(const QString& icon, PaletteColour iconColour, const QString& title, const QString& subtitle,
                 QWidget* trailing) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 8, 12, 8);
  layout->setSpacing(16);
  if (!icon.isEmpty()) layout->addWidget(new ZelkIconView(icon, 24, std::move(iconColour), row), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(styledLabel(title, ZelkTextRole::bodyLarge, row));
  if (!subtitle.isEmpty()) {
    texts->addWidget(paletteLabel(subtitle, ZelkTextRole::bodyMedium,
                                  [](const ZelkPalette& palette) { return palette.textSecondary; }, row));
  }
  layout->addLayout(texts, 1);
  if (trailing != nullptr) layout->addWidget(trailing, 0, Qt::AlignVCenter);
  return row;
}

QWidget* surfaceCard(QWidget* child, int padding) {
  return new ZelkCard(child, QMargins(padding, padding, padding, padding));
}

QWidget* chip(const QString& label, const QString& icon) {
  auto* frame = new ChipFrame;
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(12, 6, 12, 6);
  layout->setSpacing(6);
  if (!icon.isEmpty()) {
    layout->addWidget(new ZelkIconView(icon, 16, [](const ZelkPalette& palette) { return palette.textSecondary; },
                                       frame));
  }
  layout->addWidget(styledLabel(label, ZelkTextRole::labelLarge, frame));
  return frame;
}

QLabel* titleStyleHeading(const QString& text) { return styledLabel(text, ZelkTextRole::titleMedium); }

// The width compared with the breakpoint is that of the measured widget if one is given, otherwise
// the view's own. Content is built here already, from the width at construction; a later resize
// corrects the choice.
ResponsiveView::ResponsiveView(int breakpoint, std::function<QWidget*(bool wide)> build, QWidget* measured,
                               QWidget* parent)
    : QWidget(parent), m_measured(measured), m_breakpoint(breakpoint), m_build(std::move(build)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (m_measured != nullptr) m_measured->installEventFilter(this);
  arrange((m_measured != nullptr ? m_measured->width() : width()) >= m_breakpoint);
}

void ResponsiveView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_measured == nullptr) follow(event->size().width());
}

// Only observes the resize and passes the event on, so the measured widget still handles it.
bool ResponsiveView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_measured && event->type() == QEvent::Resize) follow(m_measured->width());
  return QWidget::eventFilter(watched, event);
}

// Rebuilds only when the breakpoint is crossed, not on each resize step. With a breakpoint of 600,
// a width of 599 is narrow and 600 is wide.
void ResponsiveView::follow(int width) {
  const bool wide = width >= m_breakpoint;
  if (int(wide) != m_wide) arrange(wide);
}

// The build function runs again for each switch and must return a widget, which this view then
// adopts.
void ResponsiveView::arrange(bool wide) {
  m_wide = int(wide);
  retireWidget(m_content);
  m_content = m_build(wide);
  m_content->setParent(this);
  layout()->addWidget(m_content);
  // setParent leaves a widget hidden, so content swapped into a visible view has to be shown.
  m_content->show();
  updateGeometry();
}

// The ratio is cell width over height. Both it and the column count must be above zero, as they
// are divisors. The size policy flag makes layouts ask heightForWidth for the height.
RatioGrid::RatioGrid(int columns, double ratio, int spacing, QWidget* parent)
    : QWidget(parent), m_columns(columns), m_ratio(ratio), m_spacing(spacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Only registers the card and asks for a new height; its position is set in resizeEvent. Add cards
// before the grid is shown, since setParent leaves them hidden until then.
void RatioGrid::addCard(QWidget* card) {
  card->setParent(this);
  m_cards.push_back(card);
  updateGeometry();
}

// Takes the gaps off the width before dividing: 620 wide with 3 columns, a spacing of 10 and a
// ratio of 2 gives (620 - 20) / 3 = 200 by 100. The lower bound of 1 keeps a very narrow grid from
// getting negative widths.
QSize RatioGrid::cellFor(int width) const {
  const int cellWidth = std::max(1, (width - (m_columns - 1) * m_spacing) / m_columns);
  return {cellWidth, int(cellWidth / m_ratio)};
}

int RatioGrid::heightForWidth(int width) const {
  // Rounds up so that a part-filled last row counts: 7 cards in 3 columns give (7 + 2) / 3 = 3
  // rows, and with cells 100 high and a spacing of 10 the height is 320. No cards must return
  // early, or the gap term would turn negative.
  const int rows = (int(m_cards.size()) + m_columns - 1) / m_columns;
  if (rows == 0) return 0;
  return rows * cellFor(width).height() + (rows - 1) * m_spacing;
}

void RatioGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize cell = cellFor(width());
  // Cards fill row by row in the order added. Index 4 of 3 columns is row 1, column 1, so with
  // cells of 200 by 100 and a spacing of 10 it sits at 210, 110.
  for (int index = 0; index < int(m_cards.size()); ++index) {
    const int row = index / m_columns;
    const int column = index % m_columns;
    m_cards[std::size_t(index)]->setGeometry(column * (cell.width() + m_spacing), row * (cell.height() + m_spacing),
                                             cell.width(), cell.height());
  }
}

SidePanelLayout::SidePanelLayout(Parts parts, QWidget* parent) : QWidget(parent), m_parts(std::move(parts)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  arrange(width() >= m_parts.breakpoint);
}

void SidePanelLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = event->size().width() >= m_parts.breakpoint;
  if (int(wide) != m_wide) arrange(wide);
}

// Wide calls the side and main functions for two panes; narrow calls narrowList to fill a single
// scrolling column. They are called anew at each switch, after the previous content has been
// retired, so they should build fresh widgets.
void SidePanelLayout::arrange(bool wide) {
  m_wide = int(wide);
  retireWidget(m_content);
  m_content = nullptr;
  if (wide) {
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("side-panel-wide"));
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* panel = new QWidget(m_content);
    panel->setObjectName(QStringLiteral("side-panel"));
    setPaletteBackground(panel, [](const ZelkPalette& palette) { return palette.surface; });
    panel->setFixedWidth(m_parts.sideWidth);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 8, 0, 8);
    panelColumn->addWidget(m_parts.side());
    // The stretch keeps the side content at the top of a panel as tall as the screen.
    panelColumn->addStretch(1);
    row->addWidget(panel);
    row->addWidget(m_parts.main(), 1);
  } else {
    QVBoxLayout* column = nullptr;
    // Margins and spacing are zero, so narrowList decides all gaps between its items.
    QScrollArea* scroll = scrollingColumn(&column, 0, 0);
    scroll->setParent(this);
    scroll->setObjectName(QStringLiteral("side-panel-narrow"));
    m_parts.narrowList(column);
    m_content = scroll;
  }
  layout()->addWidget(m_content);
}

}  // namespace zelk
