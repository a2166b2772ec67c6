#pragma once
// The connector subsystem's global providers.
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/connectors/domain/account_operational_metrics.h"

#include <QSet>

#include <memory>
#include <optional>

namespace zelk {

class AccountCloudConnectWiring;

extern const Provider<std::shared_ptr<AccountCloudConnectWiring>> oauthWiringProvider;

// Providers holding a stored grant; any failure of the store gives the
// empty set.
extern const FutureProvider<QSet<QString>> accountConnectedProvidersProvider;

// None while no project is open; recomputed when the open project changes.
// "This month" follows `projectClockProvider`; the storage walk runs on a
// worker.
extern const FutureProvider<std::optional<AccountOperationalMetrics>> accountOperationalMetricsProvider;

}  // namespace zelk
