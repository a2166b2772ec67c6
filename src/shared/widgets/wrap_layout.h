#pragma once
#include <QLayout>

#include <vector>

namespace zelk {

// Lays its items out left to right at their size hints, starting a new row
// when the next item would pass the right edge.
class WrapLayout final : public QLayout {
 public:
  WrapLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent = nullptr);
  ~WrapLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(m_items.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items in `rect` (only when `apply`) and returns the height used.
  int arrange(const QRect& rect, bool apply) const;

  std::vector<QLayoutItem*> m_items;
  int m_horizontal;
  int m_vertical;
};

}  // namespace zelk
