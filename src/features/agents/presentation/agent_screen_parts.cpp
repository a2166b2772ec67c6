/*
 * Builds the labels, icon buttons and app bar of the agent screens, returning each without a
 * parent so that the caller's layout takes ownership.
 */
#include "features/agents/presentation/agent_screen_parts.h"

#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace zelk {

QLabel* agentLabel(const QString& text, ZelkTextRole role, const QString& name) {
  auto* label = new QLabel(text);
  if (!name.isEmpty()) label->setObjectName(name);
  label->setWordWrap(true);
  setTextRole(label, role);
  return label;
}

QToolButton* agentIconButton(const QString& icon, const QString& tip, const QString& name) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setAutoRaise(true);
  button->setIconSize(QSize(22, 22));
  // Captures by value because the lambda outlives this call: it runs once now and again on each
  // theme change, as the icon is drawn in a fixed colour.
  const auto paint = [button, icon] {
    button->setIcon(ZelkIcons::icon(icon, ZelkThemeContext::palette().textPrimary));
  };
  paint();
  // The button is the context object, so the connection ends when the button is deleted.
  QObject::connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, button, paint);
  return button;
}

QWidget* agentAppBar(const QString& title, QWidget* action, QWidget* secondAction) {
  auto* bar = new ZelkAppBar(title);
  // The actions are appended in argument order, which relies on the bar's layout being a
  // QHBoxLayout.
  if (auto* row = qobject_cast<QHBoxLayout*>(bar->layout())) {
    if (action) row->addWidget(action);
    if (secondAction) row->addWidget(secondAction);
  }
  return bar;
}

}  // namespace zelk
