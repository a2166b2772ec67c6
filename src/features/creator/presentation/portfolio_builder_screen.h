#pragma once
#include <QWidget>

namespace zelk {

// The five steps of building a portfolio entry.
class PortfolioBuilderScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBreakpoint = 700;
  explicit PortfolioBuilderScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
