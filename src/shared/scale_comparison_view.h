#pragma once
// A card with a bar per item, bars scaled against the tallest item.
#include "shared/scale_comparison_item.h"

#include <QList>
#include <QWidget>

namespace zelk {

class ScaleComparisonView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kChartHeight = 150;
  static constexpr int kBarWidth = 42;

  explicit ScaleComparisonView(QList<ScaleComparisonItem> items, QWidget* parent = nullptr);

  const QList<ScaleComparisonItem>& items() const { return m_items; }

  // "185 cm"; from 1000 on in metres with one decimal ("12.5 m").
  static QString formatHeight(double heightCm);
  // Each bar's share of the full bar height (0 to 1), against the tallest
  // item or 1, whichever is larger.
  static QList<double> barFractions(const QList<ScaleComparisonItem>& items);

 private:
  QList<ScaleComparisonItem> m_items;
};

}  // namespace zelk
