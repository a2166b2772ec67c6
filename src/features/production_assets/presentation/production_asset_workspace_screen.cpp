/*
 * Builds three panes once and then only moves them between two arrangements. Small helpers make
 * the texts, icons and rounded boxes, and three pane builders put these together. The constructor
 * creates the panes without a parent and leaves it to arrange() to place them in a fresh body
 * widget and drop the previous one. A resize calls arrange() again when the width crosses the
 * threshold, so the same pane widgets survive each switch.
 */
#include "features/production_assets/presentation/production_asset_workspace_screen.h"

#include "design_system/zelk_icons.h"
#include "shared/scale_comparison_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The mock-up keeps its own dark colours in both themes.
const QColor kBackground = QColor::fromRgba(0xFF0B0B14);
const QColor kPreviewBox = QColor::fromRgba(0xFF171728);
const QColor kCard = QColor::fromRgba(0xFF12121F);
const QColor kCardBorder = QColor::fromRgba(0xFF26263C);
const QColor kSelected = QColor::fromRgba(0xFF23233A);
const QColor kText = QColor::fromRgba(0xFFECECF4);
const QColor kMuted = QColor::fromRgba(0xFF9A9AB2);
const QColor kAccent = QColor::fromRgba(0xFF8C7CFF);

// The colour goes into WindowText, the palette role a QLabel draws its text with. A spacing of 0
// keeps the font's own letter spacing; a positive one adds that many pixels between letters.
QLabel* label(const QString& text, int pixelSize, int weight, const QColor& colour, double spacing = 0) {
  auto* shown = new QLabel(text);
  QFont font = shown->font();
  font.setPixelSize(pixelSize);
  font.setWeight(static_cast<QFont::Weight>(weight));
  if (spacing > 0) font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
  shown->setFont(font);
  QPalette palette = shown->palette();
  palette.setColor(QPalette::WindowText, colour);
  shown->setPalette(palette);
  return shown;
}

// The label is fixed at size by size and scales its contents, so the pixmap fills that square
// whatever its own pixel dimensions are.
QLabel* icon(const QString& name, int size, const QColor& colour) {
  auto* shown = new QLabel;
  shown->setPixmap(ZelkIcons::pixmap(name, size, colour, 2.0));
  shown->setFixedSize(size, size);
  shown->setScaledContents(true);
  return shown;
}

// Rounded rectangle used as card, row background and preview panel. A border with alpha 0, such as
// Qt::transparent, means no outline.
class Box final : public QWidget {
 public:
  Box(QColor fill, QColor border, int radius) : m_fill(fill), m_border(border), m_radius(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(m_border.alpha() == 0 ? QPen(Qt::NoPen) : QPen(m_border, 1));
    painter.setBrush(m_fill);
    // A 1-pixel pen is centred on the path, so the half-pixel inset keeps the outline inside the
    // widget: at a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
  }

 private:
  QColor m_fill;
  QColor m_border;
  int m_radius;
};

QVBoxLayout* columnOf(QWidget* widget, int margin, int spacing) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(spacing);
  return layout;
}

QWidget* navigator(const QString& heading, const QString& name) {
  auto* card = new Box(kCard, kCardBorder, 12);
  card->setObjectName(QStringLiteral("production-mockup-navigator"));
  auto* column = columnOf(card, 16, 12);
  QLabel* title = label(heading, 13, 900, kText, 2);
  title->setObjectName(QStringLiteral("production-mockup-heading"));
  column->addWidget(title);
  auto* row = new Box(kSelected, Qt::transparent, 8);
  row->setObjectName(QStringLiteral("production-mockup-asset-row"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(12, 10, 12, 10);
  line->setSpacing(12);
  line->addWidget(icon(QStringLiteral("production_category_outlined"), 20, kAccent));
  QLabel* shown = label(name, 14, 500, kText);
  shown->setObjectName(QStringLiteral("production-mockup-name"));
  line->addWidget(shown, 1);
  column->addWidget(row);
  column->addStretch(1);
  return card;
}

QWidget* preview(const QString& name, ProductionMockupKind kind) {
  auto* content = new QWidget;
  auto* column = columnOf(content, 0, 16);
  auto* box = new Box(kPreviewBox, Qt::transparent, 16);
  box->setObjectName(QStringLiteral("production-mockup-preview"));
  // This height and the column spacing of 16 are repeated in the minimum height arrange() gives
  // the preview in the narrow layout, so a change here has to be made there too.
  box->setFixedHeight(280);
  auto* inner = columnOf(box, 16, 8);
  inner->addStretch(1);
  inner->addWidget(icon(QStringLiteral("production_view_in_ar_outlined"), 72, kAccent), 0, Qt::AlignHCenter);
  QLabel* title = label(name, 24, 400, kText);
  title->setObjectName(QStringLiteral("production-mockup-preview-name"));
  inner->addWidget(title, 0, Qt::AlignHCenter);
  QLabel* kindLabel = label(productionAssetKindName(kind).toUpper(), 12, 600, kMuted, 1.5);
  kindLabel->setObjectName(QStringLiteral("production-mockup-kind"));
  inner->addWidget(kindLabel, 0, Qt::AlignHCenter);
  inner->addStretch(1);
  column->addWidget(box);
  column->addWidget(new ScaleComparisonView(
      {ScaleComparisonItem{QStringLiteral("Human"), 185}, ScaleComparisonItem{QStringLiteral("Asset"), 190}}));
  column->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("production-mockup-preview-scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  scroll->viewport()->setAutoFillBackground(false);
  // Has to come after setWidget(), which turns the content's background fill on; left on, the
  // palette's window colour would cover what lies behind the preview.
  content->setAutoFillBackground(false);
  return scroll;
}

QWidget* inspector(const QStringList& sections) {
  auto* card = new Box(kCard, kCardBorder, 12);
  card->setObjectName(QStringLiteral("production-mockup-inspector"));
  auto* column = columnOf(card, 16, 0);
  column->addWidget(label(QStringLiteral("INSPECTOR"), 13, 900, kText, 1));
  column->addSpacing(10);
  auto* divider = new Box(kCardBorder, Qt::transparent, 0);
  divider->setFixedHeight(1);
  column->addWidget(divider);
  column->addSpacing(4);
  for (const QString& section : sections) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("production-mockup-section"));
    // The row is a bare QWidget without text of its own, so the section is given to it as
    // accessible name.
    row->setAccessibleName(section);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 7, 0, 7);
    line->addWidget(label(section, 13, 400, kText), 1);
    line->addWidget(icon(QStringLiteral("production_chevron_right"), 18, kMuted));
    column->addWidget(row);
  }
  column->addStretch(1);
  return card;
}

}  // namespace

// The pane builders read m_name, which the member order of the class initialises before them. An
// id that is present is used even when it is an empty string; the default name steps in only for
// nullopt.
ProductionAssetWorkspaceScreen::ProductionAssetWorkspaceScreen(ProductionMockupKind kind, std::optional<QString> id,
                                                               QWidget* parent)
    : QWidget(parent),
      m_kind(kind),
      m_name(id.value_or(productionAssetDefaultName(kind))),
      m_navigator(navigator(productionAssetNavigatorHeading(kind), m_name)),
      m_preview(preview(m_name, kind)),
      m_inspector(inspector(productionAssetInspectorSections(kind))) {
  setObjectName(QStringLiteral("production-asset-workspace"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Needs the layout installed above, because arrange() adds the body through layout().
  arrange(false);
}

void ProductionAssetWorkspaceScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The limit itself counts as wide: 719 gives the column, 720 the row, and going from 800 to 1200
  // keeps the current body.
  const bool wide = event->size().width() >= kWideWidth;
  if (wide != m_wide || m_body == nullptr) arrange(wide);
}

void ProductionAssetWorkspaceScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
}

// Adding a pane to the new body's layout reparents it out of the old body. That has to happen
// before the old body is destroyed, since a widget deletes its children with it.
void ProductionAssetWorkspaceScreen::arrange(bool wide) {
  m_wide = wide;
  // The panes move to a new body; the old one goes without them.
  QWidget* body = nullptr;
  if (wide) {
    body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    // At the narrowest row, 720, margins and gaps take 64 and the side panes 480, which leaves 176
    // for the preview.
    m_navigator->setFixedWidth(220);
    m_inspector->setFixedWidth(260);
    m_navigator->setMinimumHeight(0);
    // Undoes the minimum height set for the column, which would keep the preview from shrinking
    // with the row.
    m_preview->setMinimumHeight(0);
    row->addWidget(m_navigator);
    row->addWidget(m_preview, 1);
    row->addWidget(m_inspector);
  } else {
    auto* content = new QWidget;
    auto* column = columnOf(content, 16, 16);
    // setFixedWidth() in the row sets both minimum and maximum, so both are released here;
    // otherwise the cards would stay 220 and 260 wide.
    m_navigator->setMinimumWidth(0);
    m_navigator->setMaximumWidth(QWIDGETSIZE_MAX);
    m_inspector->setMinimumWidth(0);
    m_inspector->setMaximumWidth(QWIDGETSIZE_MAX);
    // Inside the column the preview shows all of itself.
    m_preview->setMinimumHeight(280 + 16 + ScaleComparisonView::kChartHeight + 80);
    column->addWidget(m_navigator);
    column->addWidget(m_preview);
    column->addWidget(m_inspector);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("production-mockup-column"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    body = scroll;
  }
  body->setObjectName(wide ? QStringLiteral("production-mockup-row") : QStringLiteral("production-mockup-column"));
  // The row must not hold the screen at its own width: below 720 the
  // screen shrinks and turns into the column.
  body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  if (m_body != nullptr) {
    layout()->removeWidget(m_body);
    // This can run inside resizeEvent(), so the old body is hidden at once and destroyed later by
    // the event loop.
    m_body->hide();
    m_body->deleteLater();
  }
  m_body = body;
  layout()->addWidget(body);
}

}  // namespace zelk
