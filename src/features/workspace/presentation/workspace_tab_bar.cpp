/*
 * Shows a sideways-scrolling row of fixed-size tabs and passes what the user does with them to
 * three callbacks. setTabs rebuilds the whole row from the state it is given, hands each TabView a
 * copy of the callbacks, and scrolls the active tab into view. A TabView does not change its own
 * active flag: a press only calls out with the tab's id, and the look follows when setTabs runs
 * again. The bar paints the strip colour itself, behind a scroll area that leaves its background
 * unfilled.
 */
#include "features/workspace/presentation/workspace_tab_bar.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_data.h"
#include "shared/widgets/retire_widget.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

namespace zelk {

namespace {

using B = WorkspaceTabBar;

// The inactive tabs and the strip; the design has no separate container
// colour for them, so they take its raised surface.
QColor stripColour() { return ZelkThemeContext::palette().surfaceHigh; }

class TabView final : public QWidget {
 public:
  TabView(const WorkspaceTab& tab, bool active, B::TabAction activate, B::TabAction close,
          B::TabAction closeOthers, QWidget* parent)
      : QWidget(parent),
        m_tab(tab),
        m_active(active),
        m_activate(std::move(activate)),
        m_closeOthers(std::move(closeOthers)),
        m_close(new QToolButton(this)) {
    setObjectName(QStringLiteral("workspace-tab-") + tab.id);
    setFixedSize(B::kTabWidth, B::kHeight);
    setToolTip(tab.title);
    setAccessibleName(tab.title);
    setCursor(Qt::PointingHandCursor);
    // The button is 14 + 2 * 4 = 22 pixels square, which puts it at x = 180 - 8 - 22 = 150 and y =
    // (36 - 22) / 2 = 7.
    const int closeSize = B::kCloseIconSize + 2 * B::kClosePadding;
    m_close->setObjectName(QStringLiteral("close-tab-") + tab.id);
    m_close->setAutoRaise(true);
    m_close->setFixedSize(closeSize, closeSize);
    m_close->setIconSize(QSize(B::kCloseIconSize, B::kCloseIconSize));
    m_close->setIcon(ZelkIcons::icon(QStringLiteral("workspace_close"), ZelkThemeContext::palette().textSecondary,
                                     B::kCloseIconSize));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->move(B::kTabWidth - B::kTabPadding - closeSize, (B::kHeight - closeSize) / 2);
    const QString id = tab.id;
    QObject::connect(m_close, &QToolButton::clicked, this, [close = std::move(close), id] {
      if (close) close(id);
    });
  }

  bool active() const { return m_active; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkColorScheme& theme = ZelkThemeContext::theme().colorScheme;
    QPainter painter(this);
    painter.fillRect(rect(), m_active ? theme.surface : stripColour());
    if (m_active) painter.fillRect(QRect(0, height() - 2, width(), 2), theme.primary);
    QFont title = font();
    title.setPixelSize(13);
    title.setWeight(m_active ? QFont::DemiBold : QFont::Normal);
    painter.setFont(title);
    painter.setPen(theme.onSurface);
    // Ends 4 pixels before the close button, which leaves 150 - 8 - 4 = 138 for the title. The
    // height leaves out the 2-pixel line under the active tab, so titles sit at the same level in
    // both states.
    const QRect text(B::kTabPadding, 0, m_close->x() - B::kTabPadding - 4, height() - 2);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(title).elidedText(m_tab.title, Qt::ElideRight, text.width()));
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && m_activate) m_activate(m_tab.id);
    if (event->button() != Qt::RightButton) return;
    // popup() returns at once, so the menu has to live on the heap and delete itself when it
    // closes.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString id = m_tab.id;
    // Clicks the real button, so both ways of closing run the one handler connected in the
    // constructor.
    menu->addAction(QStringLiteral("Close"), m_close, &QToolButton::click);
    menu->addAction(QStringLiteral("Close Others"), this, [this, id] {
      if (m_closeOthers) m_closeOthers(id);
    });
    menu->popup(event->globalPosition().toPoint());
  }

 private:
  WorkspaceTab m_tab;
  bool m_active;
  B::TabAction m_activate;
  B::TabAction m_closeOthers;
  QToolButton* m_close;
};

}  // namespace

// The initialiser list builds m_rowLayout on m_row, so m_row must stay declared before it in the
// class.
WorkspaceTabBar::WorkspaceTabBar(TabAction activate, TabAction close, TabAction closeOthers, QWidget* parent)
    : QWidget(parent),
      m_activate(std::move(activate)),
      m_close(std::move(close)),
      m_closeOthers(std::move(closeOthers)),
      m_scroll(new QScrollArea(this)),
      m_row(new QWidget),
      m_rowLayout(new QHBoxLayout(m_row)) {
  setObjectName(QStringLiteral("workspace-tab-bar"));
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_row->setObjectName(QStringLiteral("workspace-tabs"));
  m_rowLayout->setContentsMargins(0, 0, 0, 0);
  m_rowLayout->setSpacing(1);
  // This stretch stays the last item: it keeps the tabs to the left, and setTabs counts on it when
  // it empties and refills the row.
  m_rowLayout->addStretch(1);
  // m_row was created without a parent; the scroll area takes ownership of it here.
  m_scroll->setWidget(m_row);
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Scrolled by the wheel and by keeping the active tab in view; a bar
  // would not fit the strip's height.
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->viewport()->setAutoFillBackground(false);
  // Has to come after setWidget, which turns auto-fill on for the row; a filled row would cover
  // the strip colour.
  m_row->setAutoFillBackground(false);
  layout->addWidget(m_scroll);
  m_scroll->viewport()->installEventFilter(this);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] {
    update();
    for (QWidget* tab : m_row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) tab->update();
  });
}

void WorkspaceTabBar::setTabs(const WorkspaceTabsState& state) {
  // Stops at one item, the stretch. takeAt hands over the layout item, and deleting that does not
  // delete the widget it held, so the two are dealt with separately.
  while (m_rowLayout->count() > 1) {
    QLayoutItem* item = m_rowLayout->takeAt(0);
    retireWidget(item->widget());
    delete item;
  }
  TabView* active = nullptr;
  int index = 0;
  for (const WorkspaceTab& tab : state.tabs) {
    auto* view = new TabView(tab, state.activeId == tab.id, m_activate, m_close, m_closeOthers, m_row);
    m_rowLayout->insertWidget(index++, view);
    if (view->active()) active = view;
  }
  if (active != nullptr) {
    // Layout changes are otherwise applied later from the event loop, so the row is sized now,
    // before the scroll area is asked where the active tab lies. With no active tab neither call
    // is made.
    m_row->adjustSize();
    m_scroll->ensureWidgetVisible(active, 0, 0);
  }
}

bool WorkspaceTabBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_scroll->viewport() || event->type() != QEvent::Wheel) return QWidget::eventFilter(watched, event);
  QScrollBar* bar = m_scroll->horizontalScrollBar();
  const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
  // A sideways delta wins over a vertical one. One usual wheel notch up is +120 and moves the
  // strip 120 pixels to the left; setValue keeps the result within the bar's range. The hidden bar
  // still holds the scroll position.
  bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
  // Consumed here, so the scroll area does not handle the same wheel turn again.
  return true;
}

void WorkspaceTabBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), stripColour());
}

}  // namespace zelk
