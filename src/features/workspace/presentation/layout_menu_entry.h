#pragma once
// One row of the workspace's layout menus (the "View" menu and the preset
// menu): a fixed height, a highlight under the pointer or the focus, and a
// choice by click, Enter or Space that closes the menu first. Its parts are
// laid out left to right by the caller.
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QMenu;
class QWidgetAction;

namespace zelk {

class LayoutMenuEntry final : public QWidget {
  Q_OBJECT

 public:
  LayoutMenuEntry(QWidgetAction* action, int height, std::function<void()> chosen);

  QHBoxLayout* row() const { return m_row; }

  // Adds a row to `menu` and hands back the entry to fill.
  static LayoutMenuEntry* add(QMenu* menu, const QString& objectName, const QString& text, int height,
                              std::function<void()> chosen);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void choose();

  QWidgetAction* m_action;
  QHBoxLayout* m_row;
  std::function<void()> m_chosen;
};

}  // namespace zelk
