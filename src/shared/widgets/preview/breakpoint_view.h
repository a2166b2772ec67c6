#pragma once
// Shows one of two layouts of the same content by the width it is given: the
// wide one from `breakpoint` on (the breakpoint itself included), the narrow
// one below it. A layout is built when the view first gets a size and again
// only when the width crosses the breakpoint, or on `rebuild`.
#include <QWidget>

#include <functional>

namespace zelk {

class BreakpointView final : public QWidget {
  Q_OBJECT

 public:
  using Build = std::function<QWidget*(bool wide)>;

  BreakpointView(int breakpoint, Build build, QWidget* parent = nullptr);

  int breakpoint() const { return m_breakpoint; }
  bool isWide() const { return m_wide; }
  // The layout shown; none before the view has had a size.
  QWidget* content() const { return m_content; }
  // Builds the layout of the present width afresh (after a state change).
  void rebuild();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place(bool wide);

  int m_breakpoint;
  Build m_build;
  bool m_wide = false;
  QWidget* m_content = nullptr;
};

}  // namespace zelk
