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
  // A label without a subtitle that does not fit takes a second line (and
  // the row grows) rather than losing its end.
  bool wrap = false;
};

class ExplorerRow final : public QAbstractButton {
  Q_OBJECT

 public:
  ExplorerRow(const QString& label, ExplorerRowStyle style, std::function<void()> action, QWidget* parent = nullptr);

  const ExplorerRowStyle& rowStyle() const { return m_style; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The label's lines as drawn at the row's width; a line that is cut ends
  // in an ellipsis.
  QStringList shownLines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QFont labelFont() const;
  // Where the label may go at `width`: from the icon to the count.
  std::pair<int, int> labelSpan(int width) const;
  QStringList linesAt(int width) const;
  int heightFor(int width) const;

  ExplorerRowStyle m_style;
};

}  // namespace zelk
