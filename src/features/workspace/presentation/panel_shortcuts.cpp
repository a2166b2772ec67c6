/*
 * Puts one child in a layout without margins and binds three key chords to LayoutController
 * methods through a table of member pointers. The controller is looked up at each press, so the
 * container must outlive this widget.
 */
#include "features/workspace/presentation/panel_shortcuts.h"

#include "core/state/provider_container.h"
#include "features/workspace_contract/application/layout_controller.h"

#include <QShortcut>
#include <QVBoxLayout>

namespace zelk {

PanelShortcuts::PanelShortcuts(ProviderContainer& providers, QWidget* child, QWidget* parent)
    : QWidget(parent), m_child(child) {
  setObjectName(QStringLiteral("panel-shortcuts"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  const struct {
    Qt::Key key;
    void (LayoutController::*action)();
  } bindings[] = {{Qt::Key_1, &LayoutController::toggleLeft},
                  {Qt::Key_3, &LayoutController::toggleRight},
                  {Qt::Key_0, &LayoutController::toggleFocusMode}};
  for (const auto& binding : bindings) {
    auto* shortcut =
        new QShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, binding.key)), this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    // Copied out of the table, which is local to the constructor and gone by the time a key is
    // pressed.
    const auto action = binding.action;
    connect(shortcut, &QShortcut::activated, this,
            [&providers, action] { (providers.notifier(layoutProvider).get()->*action)(); });
  }
}

}  // namespace zelk
