#pragma once
// Project cards in a grid whose column count follows its own width: 4 from
// 1600, 3 from 1100, 2 from 700, else 1. Cards are 16 apart both ways and
// 1.55 times as wide as they are high; the grid is as tall as its rows.
#include <QWidget>

#include <vector>

namespace zelk {

class ProjectGrid final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 16;
  static constexpr double kAspectRatio = 1.55;

  explicit ProjectGrid(QWidget* parent = nullptr);

  static int columnsFor(int width);
  // The grid takes ownership of `card`; cards keep the order they came in.
  void addCard(QWidget* card);
  const std::vector<QWidget*>& cards() const { return m_cards; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Cell {
    int width;
    int height;
    int columns;
  };
  Cell cellFor(int width) const;
  void place();

  std::vector<QWidget*> m_cards;
};

}  // namespace zelk
