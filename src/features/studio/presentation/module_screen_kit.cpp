#include "features/studio/presentation/module_screen_kit.h"

#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

void applyColour(QLabel* label, const PaletteColour& colour) {
  label->setStyleSheet(QStringLiteral("color: %1;").arg(colour(ZelkThemeContext::palette()).name(QColor::HexArgb)));
}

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
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, 8, 8);
  }
};

}  // namespace

QLabel* paletteLabel(const QString& text, ZelkTextRole role, PaletteColour colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setTextRole(label, role);
  applyColour(label, colour);
  QObject::connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, label,
                   [label, colour = std::move(colour)] { applyColour(label, colour); });
  return label;
}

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

void emphasise(QLabel* label, int weight) {
  label->setStyleSheet(label->styleSheet() + QStringLiteral("font-weight: %1;").arg(weight));
}

QWidget* modulePage(const QString& title, QWidget* body, QWidget* action, QWidget* page) {
  if (page == nullptr) page = new QWidget;
  page->setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(page, QStringLiteral("canvas"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new ZelkAppBar(title, page);
  setPaletteBackground(bar, [](const ZelkPalette& palette) { return palette.surface; }, true);
  if (action != nullptr) static_cast<QHBoxLayout*>(bar->layout())->addWidget(action);
  layout->addWidget(bar);
  layout->addWidget(body, 1);
  return page;
}

QScrollArea* scrollingColumn(QVBoxLayout** column, int margin, int spacing) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(spacing);
  layout->setAlignment(Qt::AlignTop);
  scroll->setWidget(content);
  *column = layout;
  return scroll;
}

QWidget* centredText(const QString& text, PaletteColour colour, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  QLabel* label = colour ? paletteLabel(text, ZelkTextRole::bodyLarge, std::move(colour))
                         : styledLabel(text, ZelkTextRole::bodyLarge);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  layout->addWidget(label, 1, Qt::AlignCenter);
  return box;
}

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

QLabel* heading(const QString& text) { return styledLabel(text, ZelkTextRole::titleMedium); }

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

void SidePanelLayout::arrange(bool wide) {
  m_wide = int(wide);
  delete m_content;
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
    panelColumn->addStretch(1);
    row->addWidget(panel);
    row->addWidget(m_parts.main(), 1);
  } else {
    QVBoxLayout* column = nullptr;
    QScrollArea* scroll = scrollingColumn(&column, 0, 0);
    scroll->setParent(this);
    scroll->setObjectName(QStringLiteral("side-panel-narrow"));
    m_parts.narrowList(column);
    m_content = scroll;
  }
  layout()->addWidget(m_content);
}

}  // namespace zelk
