#pragma once
// The dashboard's cards and badges that carry fixed texts and links, built
// in the current palette.
#include "features/dashboard/presentation/dashboard_navigation.h"

#include <functional>

class QWidget;

namespace zelk {

QWidget* buildQuickActions(const DashboardNavigation& navigation, std::function<void()> onCreateCharacter);
QWidget* buildStorageCard(const DashboardNavigation& navigation);
QWidget* buildDonationCard(const DashboardNavigation& navigation);
QWidget* buildMarketplaceCard(const DashboardNavigation& navigation);
// `isLocal`: a guest or offline session.
QWidget* buildDashboardOverview(bool isLocal);
// An empty box of no size for a signed-in session.
QWidget* buildLocalOnlyStatusBadge(bool isLocal);

}  // namespace zelk
