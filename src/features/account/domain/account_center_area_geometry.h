#pragma once
// Where the focused account area puts its cards: whether its three sections
// are anchored rows of fixed height or a scrolling column, and how one
// section's cards are cut into rows and sized. The widgets follow these
// numbers; nothing here knows a widget.
#include "features/account/domain/account_center_layout.h"

#include <QList>
#include <QRectF>

#include <array>
#include <optional>

namespace zelk {

struct AccountRowCardsLayout {
  // No room for one card of the minimum width, or no cards: one scrolling
  // column of cards at their own height.
  bool fallback = true;
  int perRow = 0;
  int rows = 0;
  // Each card's left edge and width, and its row; its top and height only
  // when the rows share a given height (`rowHeight` above 0).
  QList<QRectF> cards;
  QList<int> rowOf;
  // The space after each card in its row: 11, or 0 for the card that ends
  // a full row (a card ending a partial row keeps its 11).
  QList<double> spaceAfter;
  double rowHeight = 0;
};

// `maxPerRow` cards at most in a row of `width`, 11 apart. `weights` apply
// only when there is one per card of a row, each finite and above 0. With
// `stretch` and a `height` the rows share that height after their gaps.
AccountRowCardsLayout layoutAccountRowCards(int count, int maxPerRow, double width, const QList<double>& weights,
                                            bool stretch, std::optional<double> height);

struct AccountFocusedAreaPlan {
  bool anchored = false;
  double usableHeight = 0;
  std::array<double, 3> rowHeights{};
  std::array<int, 3> columns{};
};

// Anchored rows on the wide desktop tier when the usable height holds 120
// per section; the usable height is the offered one, the frame's own
// without one, else 900.
AccountFocusedAreaPlan planAccountFocusedArea(const AccountCenterGridPlan& plan,
                                              const std::optional<AccountCenterFrameLayout>& frame,
                                              std::optional<double> offeredHeight, int sections = 3);

}  // namespace zelk
