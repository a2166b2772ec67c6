/*
 * Shows one group in one of two forms, chosen once in the constructor: a single row when the count
 * is zero, otherwise a header over a body of rows that a click folds or unfolds. The view takes
 * over the child widgets it is given, and reports each fold through the callback so that its owner
 * can pass the state to the next view built for the same group.
 */
#include "features/explorer/presentation/explorer_group.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/explorer/presentation/explorer_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

// `group` is moved from in the initialiser list, so the body reads m_group only.
ExplorerGroupView::ExplorerGroupView(ExplorerGroup group, bool expanded, std::function<void(bool)> onExpanded,
                                     QWidget* parent)
    : QFrame(parent), m_group(std::move(group)), m_expanded(expanded), m_onExpanded(std::move(onExpanded)) {
  // The parts build their names on this one: key "weapons" gives "explorer-group-weapons-header",
  // "-count" and "-rows".
  setObjectName(QStringLiteral("explorer-group-") + m_group.key);
  const ZelkPalette& palette = ZelkThemeContext::palette();
  if (m_group.highlighted) {
    setAutoFillBackground(true);
    QPalette fill = this->palette();
    // Over the pane's own colour, so the tint reads the same in both themes.
    QColor tint = palette.panel;
    // Mixes 8% accent into the panel colour, channel by channel: panel 0.10 and accent 0.60 give
    // 0.092 + 0.048 = 0.14.
    const QColor accent = palette.accent;
    tint.setRgbF(tint.redF() * 0.92 + accent.redF() * 0.08, tint.greenF() * 0.92 + accent.greenF() * 0.08,
                 tint.blueF() * 0.92 + accent.blueF() * 0.08);
    fill.setColor(QPalette::Window, tint);
    setPalette(fill);
    setProperty("highlighted", true);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const std::function<void()> headerAction = m_group.headerAction;
  // A count without a value is not equal to 0, so it takes the tile form below, just without a
  // number.
  if (m_group.count == 0) {
    // No layout has adopted these widgets, so they are deleted here; a warning row can be among
    // them.
    for (QWidget* child : m_group.children) delete child;
    auto* row = new ExplorerRow(m_group.title,
                                ExplorerRowStyle{.icon = m_group.icon, .count = 0, .height = 30, .wrap = true},
                                [headerAction] {
                                  if (headerAction) headerAction();
                                });
    row->setObjectName(objectName() + QStringLiteral("-header"));
    row->setToolTip(m_group.emptyLabel);
    column->addWidget(row);
    // m_body and m_chevron stay null in this form, which is why setExpanded tests them.
    return;
  }

  auto* header = new QWidget;
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 8, 0);
  headerRow->setSpacing(4);
  m_chevron = new QLabel;
  m_chevron->setFixedWidth(14);
  m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* title = new ExplorerRow(m_group.title,
                                ExplorerRowStyle{.icon = m_group.icon, .indent = 4, .height = 30, .wrap = true},
                                [this, headerAction] {
                                  // The fold is reported before the action runs, so a rebuild
                                  // caused by the action already finds the new state.
                                  setExpanded(!m_expanded);
                                  if (headerAction) headerAction();
                                });
  title->setObjectName(objectName() + QStringLiteral("-header"));
  headerRow->addSpacing(4);
  headerRow->addWidget(m_chevron);
  headerRow->addWidget(title, 1);
  if (m_group.trailing != nullptr) headerRow->addWidget(m_group.trailing);
  if (m_group.count) {
    auto* count = new QLabel(QString::number(*m_group.count));
    count->setObjectName(objectName() + QStringLiteral("-count"));
    QFont font = count->font();
    font.setPixelSize(12);
    count->setFont(font);
    QPalette ink = count->palette();
    ink.setColor(QPalette::WindowText, palette.textMuted);
    count->setPalette(ink);
    headerRow->addWidget(count);
  }
  column->addWidget(header);

  m_body = new QWidget;
  m_body->setObjectName(objectName() + QStringLiteral("-rows"));
  auto* rows = new QVBoxLayout(m_body);
  rows->setContentsMargins(14, 0, 0, 4);
  rows->setSpacing(0);
  // Adding a row to the layout makes it a child of m_body, which deletes it from then on; the
  // vector is therefore cleared below.
  for (QWidget* child : m_group.children) rows->addWidget(child);
  column->addWidget(m_body);
  m_group.children.clear();
  // Set directly instead of through setExpanded, so the starting state is not reported as a
  // change.
  m_body->setVisible(m_expanded);
  m_chevron->setPixmap(ZelkIcons::pixmap(m_expanded ? QStringLiteral("chevron_down") : QStringLiteral("chevron_right"),
                                         14, palette.textMuted, devicePixelRatioF()));
}

void ExplorerGroupView::setExpanded(bool expanded) {
  m_expanded = expanded;
  if (m_body != nullptr) m_body->setVisible(expanded);
  if (m_chevron != nullptr) {
    m_chevron->setPixmap(ZelkIcons::pixmap(expanded ? QStringLiteral("chevron_down") : QStringLiteral("chevron_right"),
                                           14, ZelkThemeContext::palette().textMuted, devicePixelRatioF()));
  }
  if (m_onExpanded) m_onExpanded(expanded);
}

}  // namespace zelk
