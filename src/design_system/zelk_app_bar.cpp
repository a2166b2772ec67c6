/*
 * Lays out a title followed by a stretch, and on request puts a back button in front of it. The
 * button's object name is the only record that it exists, so hasBackButton() and addBackButton()
 * must use the same name.
 */
#include "design_system/zelk_app_bar.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace zelk {

ZelkAppBar::ZelkAppBar(const QString& title, QWidget* parent) : QFrame(parent), m_title(new QLabel(title, this)) {
  setFixedHeight(kHeight);
  setSurfaceRole(this, QStringLiteral("appBar"));
  m_title->setObjectName(QStringLiteral("appBarTitle"));
  setTextRole(m_title, ZelkTextRole::titleLarge);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 0, 16, 0);
  layout->addWidget(m_title);
  layout->addStretch();
}

bool ZelkAppBar::hasBackButton() const {
  return findChild<QToolButton*>(QStringLiteral("app-bar-back"), Qt::FindDirectChildrenOnly) != nullptr;
}

void ZelkAppBar::addBackButton(std::function<void()> back) {
  // A second call keeps the first button and its action; the new action is dropped.
  if (hasBackButton()) return;
  auto* button = new QToolButton(this);
  button->setObjectName(QStringLiteral("app-bar-back"));
  button->setToolTip(QStringLiteral("Back"));
  button->setAccessibleName(QStringLiteral("Back"));
  button->setAutoRaise(true);
  button->setIconSize(QSize(20, 20));
  // The icon is drawn in a palette colour, so it is made again on each theme change.
  const auto paintIcon = [button] {
    button->setIcon(ZelkIcons::icon(ZelkIcons::kArrowBack, ZelkThemeContext::palette().textPrimary, 20));
  };
  paintIcon();
  // With the button as context, the connection ends with it and the captured pointer is not used
  // afterwards.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, button, paintIcon);
  connect(button, &QToolButton::clicked, this, [back = std::move(back)] {
    if (back) back();
  });
  // Index 0 is ahead of the title, which the constructor added first.
  if (auto* row = qobject_cast<QHBoxLayout*>(layout())) row->insertWidget(0, button);
}

}  // namespace zelk
