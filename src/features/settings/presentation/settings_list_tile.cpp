/*
 * Builds a settings row from labels and icon views and turns a left release or an activation key
 * into a call of the stored callback. Whether that callback is set decides the rest: focus policy,
 * cursor, highlight and input handling all ask isTappable(). Events the row does not use go on to
 * QWidget, whose default ignores them so that the parent can have them.
 */
#include "features/settings/presentation/settings_list_tile.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kIconSize = 24;

}  // namespace

SettingsListTile::SettingsListTile(const QString& icon, const QString& title, const QString& subtitle,
                                   std::function<void()> onTap, bool chevron, QWidget* parent)
    : QWidget(parent), m_title(new QLabel(title)), m_subtitle(new QLabel(subtitle)), m_onTap(std::move(onTap)) {
  // The initializer list has already filled m_onTap, so isTappable() gives its final answer here.
  setAttribute(Qt::WA_Hover, isTappable());
  setFocusPolicy(isTappable() ? Qt::StrongFocus : Qt::NoFocus);
  if (isTappable()) setCursor(Qt::PointingHandCursor);
  setAccessibleName(title);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(16);
  auto* leading = new ZelkIconView(icon, kIconSize, [](const ZelkPalette& p) { return p.accent; });
  row->addWidget(leading, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  for (QLabel* label : {m_title, m_subtitle}) {
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // as such.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    texts->addWidget(label);
  }
  m_title->setObjectName(QStringLiteral("tile-title"));
  m_subtitle->setObjectName(QStringLiteral("tile-subtitle"));
  setTextRole(m_title, ZelkTextRole::bodyLarge);
  setTextRole(m_subtitle, ZelkTextRole::bodyMedium);
  m_subtitle->setVisible(!subtitle.isEmpty());
  // The stretch gives the texts all spare width, which pushes a chevron to the right edge.
  row->addLayout(texts, 1);
  if (chevron) {
    auto* trailing = new ZelkIconView(QStringLiteral("chevron_right"), kIconSize,
                                      [](const ZelkPalette& p) { return p.textSecondary; });
    trailing->setObjectName(QStringLiteral("tile-chevron"));
    row->addWidget(trailing, 0, Qt::AlignVCenter);
  }
}

void SettingsListTile::setTexts(const QString& title, const QString& subtitle) {
  m_title->setText(title);
  m_subtitle->setText(subtitle);
  // A hidden label also drops out of the layout, so a row without a subtitle keeps no gap for it.
  m_subtitle->setVisible(!subtitle.isEmpty());
  setAccessibleName(title);
}

void SettingsListTile::paintEvent(QPaintEvent*) {
  if (!isTappable() || !(underMouse() || hasFocus())) return;
  // The temporary painter ends with this statement, so painting is closed before the handler
  // returns.
  QPainter(this).fillRect(rect(), ZelkThemeContext::palette().surfaceHigh);
}

void SettingsListTile::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that was pressed even when the pointer has left it, so the
  // position test lets a drag off the row cancel the tap.
  if (isTappable() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    m_onTap();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void SettingsListTile::keyPressEvent(QKeyEvent* event) {
  if (isTappable() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                       event->key() == Qt::Key_Space)) {
    m_onTap();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SettingsListTile::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // This only schedules a repaint; paintEvent() then asks underMouse() afresh.
  update();
}

void SettingsListTile::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  update();
}

}  // namespace zelk
