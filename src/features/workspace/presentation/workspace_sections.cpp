/*
 * Draws the row of section tabs and scrolls it when it is wider than the pane. present() compares
 * the wanted labels, active label and menu with what is shown and rebuilds the whole row if they
 * differ. Clicks on tabs and menu entries only report a label through m_select; the selected look
 * changes when the owner calls present() again. The wheel and the arrows both go through
 * scrollBy(), and the scroll bar's signals then update the arrows.
 */
#include "features/workspace/presentation/workspace_sections.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

namespace zelk {

WorkspaceSectionTab::WorkspaceSectionTab(const QString& label, bool selected, std::function<void()> onTap,
                                         QWidget* parent)
    : QAbstractButton(parent) {
  setObjectName(QStringLiteral("workspace-section-") + label);
  setText(label);
  setAccessibleName(label);
  setCheckable(true);
  setChecked(selected);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // The strip decides what is selected; a tap only asks for it.
  connect(this, &QAbstractButton::clicked, this, [this, onTap = std::move(onTap)] {
    // A checkable button has already toggled itself when clicked arrives, so this undoes it. A tap
    // on the selected tab goes from checked to unchecked and back to checked.
    setChecked(!isChecked());
    if (onTap) onTap();
  });
  // Colours are read from the palette during painting, so a repaint is enough after a theme
  // change.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

QFont WorkspaceSectionTab::labelFont() const {
  QFont font = this->font();
  font.setPixelSize(13);
  font.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
  return font;
}

QSize WorkspaceSectionTab::sizeHint() const {
  QFont bold = labelFont();
  // Measured in the selected weight whatever the state, so tabs do not shift when the selection
  // moves. A label 50 pixels wide gives 50 + 2 * 14 = 78 by 38.
  bold.setWeight(QFont::DemiBold);
  return {QFontMetrics(bold).horizontalAdvance(text()) + 2 * kPadding, kHeight};
}

void WorkspaceSectionTab::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  if (underMouse() || hasFocus()) painter.fillRect(rect(), withAlpha(palette.textPrimary, 0.05));
  painter.setFont(labelFont());
  painter.setPen(isChecked() ? palette.textPrimary : palette.textSecondary);
  painter.drawText(rect(), Qt::AlignCenter, text());
  // The underline is inset by half the padding on each side. On a tab of 78 by 38 it starts at x
  // 7, y 36 and is 64 wide and 2 high.
  if (isChecked()) painter.fillRect(QRect(kPadding / 2, height() - kUnderline, width() - kPadding, kUnderline), palette.accent);
}

namespace {

constexpr int kArrowWidth = 24;
constexpr int kArrowIconSize = 16;

QString arrowIcon(int direction) {
  return direction < 0 ? QStringLiteral("workspace_chevron_left") : QStringLiteral("workspace_chevron_right");
}

}  // namespace

WorkspaceSections::WorkspaceSections(std::function<void(QString)> select, QWidget* parent)
    : QWidget(parent),
      m_select(std::move(select)),
      m_scroll(new QScrollArea(this)),
      m_back(nullptr),
      m_forward(nullptr),
      m_tabs(new QWidget),
      m_row(new QHBoxLayout(m_tabs)) {
  setObjectName(QStringLiteral("workspace-sections"));
  // The extra pixel holds the bottom border from paintEvent(). The layout's bottom margin of 1
  // keeps the children off it.
  setFixedHeight(WorkspaceSectionTab::kHeight + 1);
  m_row->setContentsMargins(8, 0, 8, 0);
  m_row->setSpacing(0);
  m_scroll->setObjectName(QStringLiteral("workspace-sections-scroll"));
  m_scroll->setFrameShape(QFrame::NoFrame);
  // A bar would sit over the tabs and their underline; the wheel and the
  // arrows scroll instead.
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidgetResizable(true);
  m_scroll->viewport()->setAutoFillBackground(false);
  // Wheel events over the tabs arrive at the viewport, so they are caught there.
  m_scroll->viewport()->installEventFilter(this);
  m_tabs->setAutoFillBackground(false);
  // The scroll area takes ownership of m_tabs, which was created without a parent.
  m_scroll->setWidget(m_tabs);
  m_back = arrow(QStringLiteral("workspace-sections-back"), QStringLiteral("Previous sections"), -1);
  m_forward = arrow(QStringLiteral("workspace-sections-forward"), QStringLiteral("More sections"), 1);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 1);
  layout->setSpacing(0);
  layout->addWidget(m_back);
  layout->addWidget(m_scroll, 1);
  layout->addWidget(m_forward);
  QScrollBar* bar = m_scroll->horizontalScrollBar();
  connect(bar, &QScrollBar::rangeChanged, this, &WorkspaceSections::updateArrows);
  connect(bar, &QScrollBar::valueChanged, this, &WorkspaceSections::updateArrows);
  updateArrows();
  // The icons are made in a given ink and must be made again for the new palette, while the border
  // only needs a repaint. The menu button exists only for the novel.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] {
    const QColor ink = ZelkThemeContext::palette().textSecondary;
    if (m_documentMenu != nullptr) m_documentMenu->setIcon(ZelkIcons::icon(QStringLiteral("more_vert"), ink, 18));
    m_back->setIcon(ZelkIcons::icon(arrowIcon(-1), ink, kArrowIconSize));
    m_forward->setIcon(ZelkIcons::icon(arrowIcon(1), ink, kArrowIconSize));
    update();
  });
}

QToolButton* WorkspaceSections::arrow(const QString& objectName, const QString& tooltip, int direction) {
  auto* button = new QToolButton(this);
  button->setObjectName(objectName);
  button->setToolTip(tooltip);
  button->setAccessibleName(tooltip);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFixedSize(kArrowWidth, WorkspaceSectionTab::kHeight);
  button->setIconSize(QSize(kArrowIconSize, kArrowIconSize));
  button->setIcon(ZelkIcons::icon(arrowIcon(direction), ZelkThemeContext::palette().textSecondary, kArrowIconSize));
  // Holding an arrow down repeats clicked, and so keeps scrolling.
  button->setAutoRepeat(true);
  connect(button, &QToolButton::clicked, this, [this, direction] {
    // Moves by half the visible width but at least 56 pixels: a viewport of 300 moves by 150, one
    // of 80 by 56 instead of 40.
    scrollBy(direction * std::max(WorkspaceSectionTab::kPadding * 4, m_scroll->viewport()->width() / 2));
  });
  return button;
}

void WorkspaceSections::scrollBy(int pixels) {
  QScrollBar* bar = m_scroll->horizontalScrollBar();
  // The bar clamps the value to its range, so callers may overshoot either end.
  bar->setValue(bar->value() + pixels);
}

void WorkspaceSections::updateArrows() {
  const QScrollBar* bar = m_scroll->horizontalScrollBar();
  const bool overflows = bar->maximum() > 0;
  m_back->setVisible(overflows);
  m_forward->setVisible(overflows);
  // At value 0 with a maximum of 120, back is disabled and forward enabled.
  m_back->setEnabled(bar->value() > bar->minimum());
  m_forward->setEnabled(bar->value() < bar->maximum());
}

bool WorkspaceSections::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_scroll->viewport() || event->type() != QEvent::Wheel) return QWidget::eventFilter(watched, event);
  const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
  // A horizontal delta wins over a vertical one. The sign is turned round because turning the
  // wheel down gives a negative delta: -120 scrolls 120 pixels to the right.
  scrollBy(-(delta.x() != 0 ? delta.x() : delta.y()));
  // Marks the event as handled, so the scroll area does not act on it as well.
  return true;
}

void WorkspaceSections::present(const WorkspacePresentation& presentation, const QString& active) {
  // Set before the early return because the title is not part of the comparison below.
  m_tabs->setAccessibleName(presentation.title + QStringLiteral(" panel structure"));
  // m_built makes the first call build the row even if the labels and active label are empty like
  // the initial members. The menu test catches a change to or from the novel when the labels are
  // equal.
  if (m_built && m_labels == presentation.sections && m_active == active &&
      (m_documentMenu != nullptr) == (presentation.kind == WorkspaceKind::novel)) {
    return;
  }
  m_built = true;
  m_labels = presentation.sections;
  m_active = active;
  // takeAt() hands over the item but not its widget, so both are disposed of here. The widget is
  // hidden at once and deleted later, since the click that led here may still be running inside
  // it.
  while (QLayoutItem* item = m_row->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  // The old button is among the widgets just discarded, and the theme handler would otherwise
  // still reach it through this pointer.
  m_documentMenu = nullptr;
  for (const QString& label : presentation.sections) {
    m_row->addWidget(new WorkspaceSectionTab(label, label == active, [this, label] { m_select(label); }, m_tabs));
  }
  if (presentation.kind == WorkspaceKind::novel) {
    m_documentMenu = new QToolButton(m_tabs);
    m_documentMenu->setObjectName(QStringLiteral("workspace-document-actions"));
    m_documentMenu->setToolTip(QStringLiteral("Document actions"));
    m_documentMenu->setAccessibleName(QStringLiteral("Document actions"));
    m_documentMenu->setIcon(ZelkIcons::icon(QStringLiteral("more_vert"), ZelkThemeContext::palette().textSecondary, 18));
    m_documentMenu->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership, so the button is made the parent and the menu goes with
    // it on a rebuild.
    auto* menu = new QMenu(m_documentMenu);
    menu->setObjectName(QStringLiteral("workspace-document-menu"));
    for (const QString& entry : kDocumentActions) {
      QAction* action = menu->addAction(entry);
      action->setObjectName(QStringLiteral("workspace-document-") + entry);
      // Entries report their label just as tabs do.
      connect(action, &QAction::triggered, this, [this, entry] { m_select(entry); });
    }
    m_documentMenu->setMenu(menu);
    m_row->addWidget(m_documentMenu, 0, Qt::AlignVCenter);
  }
  m_row->addStretch(1);
}

void WorkspaceSections::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(0, height() - 1, width(), 1), ZelkThemeContext::palette().border);
}

}  // namespace zelk
