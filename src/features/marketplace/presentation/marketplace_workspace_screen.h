#pragma once
#include <QWidget>

namespace zelk {

// The marketplace menu, beside a "Discover" heading when wide.
class MarketplaceWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBreakpoint = 900;
  static constexpr int kSidePanelWidth = 240;
  explicit MarketplaceWorkspaceScreen(QWidget* parent = nullptr);
};

}  // namespace zelk
