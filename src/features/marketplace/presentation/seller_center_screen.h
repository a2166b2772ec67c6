#pragma once
#include <QWidget>

namespace zelk {

// The seller's navigation beside (or, narrow, above) a dashboard of dashes.
class SellerCenterScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBreakpoint = 700;
  static constexpr int kSidePanelWidth = 220;
  explicit SellerCenterScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
