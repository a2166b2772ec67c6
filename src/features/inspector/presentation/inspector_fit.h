#pragma once
// Fits one column of content into the inspector pane: laid out at the
// pane's width, stretched to its height when shorter, scaled down uniformly
// (top edge kept, centred across) when taller. The inspector never scrolls.
#include <QWidget>

namespace zelk {

class FillOrShrink;

class InspectorFit final : public QWidget {
  Q_OBJECT

 public:
  // Takes ownership of `child`.
  explicit InspectorFit(QWidget* child, QWidget* parent = nullptr);

  QWidget* child() const { return m_child; }
  // 1 while the content fits, below 1 once it is scaled down.
  double scaleFactor() const;
  void relayout();

 private:
  FillOrShrink* m_fill;
  QWidget* m_child;
};

// The widget that owns the window `widget` is shown in, looking through the
// graphics proxies that scaled content lives in; dialogs and notices take it.
QWidget* inspectorHostOf(QWidget* widget);

}  // namespace zelk
