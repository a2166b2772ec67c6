/*
 * Computes positions for rows of cards and the row plan of the focused area, as plain numbers
 * without touching widgets. Both functions fill a result struct and return it.
 */
#include "features/account/domain/account_center_area_geometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zelk {

namespace {
constexpr double kSpacing = account_center_layout::kCardGap;
}  // namespace

AccountRowCardsLayout layoutAccountRowCards(int count, int maxPerRow, double width, const QList<double>& weights,
                                            bool stretch, std::optional<double> height) {
  AccountRowCardsLayout out;
  const int k = std::min(count, maxPerRow);
  // Also guards the divisions by k below.
  if (k <= 0) return out;
  const double room = width - (k - 1) * kSpacing;
  const double minimum = maxPerRow < 5 ? 220 : 200;
  // Written as a negation so that a NaN width, which fails every comparison, also leaves here. The
  // test uses the equal share, before weights.
  if (!(room / k >= minimum)) return out;

  const bool weighted = weights.size() == k &&
                        std::all_of(weights.begin(), weights.end(), [](double w) { return std::isfinite(w) && w > 0; });
  const double sum = weighted ? std::accumulate(weights.begin(), weights.end(), 0.0) : 0.0;
  QList<double> widths;
  // With room 600, weights 1 and 2 give 200 and 400. A weight list whose length is not k, or with
  // a zero, negative or non-finite entry, is ignored as a whole.
  for (int j = 0; j < k; ++j) widths.append(weighted && sum > 0 ? room * weights[j] / sum : room / k);

  out.fallback = false;
  out.perRow = k;
  // Rounds up: 7 cards at 3 per row give (7 + 2) / 3 = 3 rows.
  out.rows = (count + k - 1) / k;
  if (stretch && height) {
    // The gaps between rows come off the height before it is shared out.
    out.rowHeight = out.rows == 1 ? *height : (*height - (out.rows - 1) * kSpacing) / out.rows;
  }
  for (int i = 0; i < count; ++i) {
    const int position = i % k;
    const int row = i / k;
    double left = 0;
    for (int j = 0; j < position; ++j) left += widths[j] + kSpacing;
    // Without a positive row height every card has top 0, and rowOf alone tells the rows apart.
    const double top = out.rowHeight > 0 ? row * (out.rowHeight + kSpacing) : 0;
    out.cards.append(QRectF(left, top, widths[position], out.rowHeight));
    out.rowOf.append(row);
    out.spaceAfter.append(position == k - 1 ? 0 : kSpacing);
  }
  return out;
}

AccountFocusedAreaPlan planAccountFocusedArea(const AccountCenterGridPlan& plan,
                                              const std::optional<AccountCenterFrameLayout>& frame,
                                              std::optional<double> offeredHeight, int sections) {
  AccountFocusedAreaPlan out;
  if (frame) {
    // An offered height wins over the frame's own, and the row heights are then worked out anew to
    // match it.
    out.usableHeight = offeredHeight ? *offeredHeight : frame->contentHeight;
    out.rowHeights = offeredHeight ? AccountCenterWideDesktopFrame::rowHeightsFor(*offeredHeight) : frame->rowHeights;
  } else {
    out.usableHeight = offeredHeight ? *offeredHeight : 900;
    out.rowHeights = AccountCenterWideDesktopFrame::rowHeightsFor(out.usableHeight);
  }
  // Three sections need a usable height of at least 360; below that, or in another tier, each row
  // takes the plan's column count.
  out.anchored = plan.tier == AccountCenterLayoutTier::wideDesktop && out.usableHeight >= 120.0 * sections;
  if (out.anchored) {
    out.columns = frame ? frame->rowColumns() : std::array<int, 3>{5, 5, 5};
  } else {
    out.columns = {plan.columns, plan.columns, plan.columns};
  }
  return out;
}

}  // namespace zelk
