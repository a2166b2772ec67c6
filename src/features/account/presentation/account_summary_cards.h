#pragma once
// The summary rail's fixed cards: the plan, the credits and the quick actions.
#include "features/account/presentation/dashboard_card.h"

namespace zelk::account {

// Four fixed tiles; no balance is read.
DashboardCard* creditsCard(QWidget* parent = nullptr);
DashboardCard* planSummaryCard(const AccountCloudSnapshot& snapshot, QWidget* parent = nullptr);
// A missing action leaves its row disabled; "Sync Now" always is.
DashboardCard* quickActionsCard(std::function<void()> openAiProviders, std::function<void()> openProjectBackups,
                                QWidget* parent = nullptr);

}  // namespace zelk::account
