#pragma once
// The workspace's right pane: the "INSPECTOR" header over the inspector of
// the current selection.
#include <QFrame>

namespace zelk {

class InspectorResolver;
class ProviderContainer;

class InspectorPanel final : public QFrame {
  Q_OBJECT

 public:
  explicit InspectorPanel(ProviderContainer& providers, QWidget* parent = nullptr);

  InspectorResolver* resolver() const { return m_resolver; }
  QSize sizeHint() const override { return {280, QFrame::sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  InspectorResolver* m_resolver;
};

}  // namespace zelk
