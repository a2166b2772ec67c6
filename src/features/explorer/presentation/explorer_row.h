#pragma once
// One dense row of the explorer: an optional icon, a label, an optional
// subtitle and an optional count, tinted when selected. Pressing it runs
// its action.
#include <QAbstractButton>

#include <functional>
#include <optional>

namespace zelk {

struct ExplorerRowStyle {
  QString icon{};
  QString subtitle{};
  std::optional<int> count{};
  bool selected = false;
  // Rows of some groups mark a selection with the accent tint; the others
  // only with bold text.
  bool tintSelected = true;
  bool error = false;
  int indent = 8;
  int height = 28;
};

class ExplorerRow final : public QAbstractButton {
  Q_OBJECT

 public:
  ExplorerRow(const QString& label, ExplorerRowStyle style, std::function<void()> action, QWidget* parent = nullptr);

  const ExplorerRowStyle& rowStyle() const { return m_style; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ExplorerRowStyle m_style;
};

}  // namespace zelk
