#pragma once
// An expanded side panel: its view fills the box, the resize handle runs
// down the right edge and a 24 by 24 collapse button sits in the
// bottom-left corner. The box is as wide as it is given.
#include <QWidget>

#include <functional>

class QToolButton;

namespace zelk {

class ResizeHandle;

class ResizablePanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCollapseButtonSize = 24;

  ResizablePanel(std::function<void(double)> widthChanged, std::function<void()> collapse, QWidget* parent = nullptr);

  // The width the handle measures drags from.
  void setPanelWidth(double width);
  // Moves `view` in; the panel does not own what it shows when it is taken
  // elsewhere.
  void setContent(QWidget* view);
  QWidget* content() const { return m_content; }
  ResizeHandle* handle() const { return m_handle; }
  QToolButton* collapseButton() const { return m_collapse; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  QWidget* m_content = nullptr;
  ResizeHandle* m_handle;
  QToolButton* m_collapse;
};

}  // namespace zelk
