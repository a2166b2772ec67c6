#pragma once
// A column of controls centred in the space it is given: as wide as that
// space up to a maximum, and as tall as its content needs at that width, so
// wrapped text gets the lines it needs instead of being cut off.
#include <QWidget>

class QVBoxLayout;

namespace zelk {

class ZelkCentredColumn final : public QWidget {
  Q_OBJECT

 public:
  // `margin` is kept clear on every side.
  ZelkCentredColumn(int maxWidth, int margin, QWidget* parent = nullptr);

  // The column's own layout, to be filled top to bottom.
  QVBoxLayout* column() const { return m_column; }
  QWidget* content() const { return m_content; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int contentWidth(int width) const;
  int contentHeight(int width) const;
  void place();

  int m_maxWidth;
  int m_margin;
  QWidget* m_content;
  QVBoxLayout* m_column;
};

}  // namespace zelk
