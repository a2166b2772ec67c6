#pragma once
// Lays items out left to right and wraps them onto new rows; a fixed item
// width makes a grid of equal tiles (two a row, one a row).
#include <QLayout>

#include <functional>
#include <vector>

namespace zelk {

class FlowLayout final : public QLayout {
 public:
  // The width of each item for the available width; none keeps size hints.
  using ItemWidth = std::function<int(int available)>;

  FlowLayout(int horizontalSpacing, int verticalSpacing, ItemWidth itemWidth = {}, QWidget* parent = nullptr);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(m_items.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;

  int m_horizontal;
  int m_vertical;
  ItemWidth m_itemWidth;
  std::vector<QLayoutItem*> m_items;
};

}  // namespace zelk
