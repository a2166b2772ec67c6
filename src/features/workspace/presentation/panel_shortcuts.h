#pragma once
// Wraps a view in the panel keys: Ctrl+Alt+1 shows or hides the explorer,
// Ctrl+Alt+3 the inspector, Ctrl+Alt+0 toggles focus mode. Held keys
// repeat. They act on the layout of the moment the key is pressed, wherever
// the focus is in the window.
#include <QWidget>

namespace zelk {

class ProviderContainer;

class PanelShortcuts final : public QWidget {
  Q_OBJECT

 public:
  PanelShortcuts(ProviderContainer& providers, QWidget* child, QWidget* parent = nullptr);
  QWidget* child() const { return m_child; }

 private:
  QWidget* m_child;
};

}  // namespace zelk
