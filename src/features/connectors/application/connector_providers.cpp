/*
 * Ties the credential store, the open project session and the project clock to the connector
 * subsystem's global providers. The connected-provider set comes from the stored grants. The
 * metrics join AI usage totals, read before any suspension, with storage figures gathered on a
 * worker. Sources taken with `watch` trigger a recompute when they change, while the clock is only
 * `read` and so sets the month without driving updates.
 */
#include "features/connectors/application/connector_providers.h"

#include "core/async/worker.h"
#include "core/security/credential_store_provider.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "features/ai/data/ai_usage_log_repository.h"
#include "features/connectors/application/account_cloud_connect_wiring.h"
#include "features/connectors/application/oauth_token_grant_store.h"
#include "features/connectors/application/operational_metrics_builder.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

namespace {

QCoro::Task<QSet<QString>> computeConnectedProviders(Ref ref) {
  OAuthTokenGrantStore grants(ref.watch(credentialStoreProvider));
  try {
    // Awaited inside the try, so a failure raised while the store is being read reaches the catch
    // as well.
    co_return co_await grants.connectedProviderIds();
  } catch (...) {
  }
  co_return QSet<QString>();
}

QCoro::Task<std::optional<AccountOperationalMetrics>> computeOperationalMetrics(Ref ref) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  // A session provider without data counts as no open project, just like a null session.
  const std::shared_ptr<ProjectSession> session = sessions.isData() ? *sessions.valueOrNull() : nullptr;
  if (!session) co_return std::nullopt;
  const DateTime now = ref.read(projectClockProvider)->nowUtc();

  // Usage is summed before the worker starts, and the lambda below owns its own copy of the root,
  // so the worker never touches the session or its database.
  const AiUsageTotals usage = AiUsageLogRepository(session->database()).monthTotals(session->manifest().projectId(), now);
  // Named: g++ 12 destroys a temporary inside a co_await twice.
  auto walk = [root = session->package().root()] { return walkStorageMetrics(root); };
  AccountOperationalMetrics metrics = co_await async::runOnWorker(std::move(walk));
  // The walk leaves the usage fields at 0, so they are filled in here, after its result has
  // replaced the whole struct.
  metrics.promptTokensThisMonth = usage.promptTokens;
  metrics.completionTokensThisMonth = usage.completionTokens;
  metrics.costThisMonth = usage.cost;
  co_return metrics;
}

}  // namespace

const Provider<std::shared_ptr<AccountCloudConnectWiring>> oauthWiringProvider{
    "oauthWiringProvider", [](Ref ref) {
      return std::make_shared<AccountCloudConnectWiring>(ref.watch(credentialStoreProvider));
    }};

const FutureProvider<QSet<QString>> accountConnectedProvidersProvider{"accountConnectedProvidersProvider",
                                                                      computeConnectedProviders};

const FutureProvider<std::optional<AccountOperationalMetrics>> accountOperationalMetricsProvider{
    "accountOperationalMetricsProvider", computeOperationalMetrics};

}  // namespace zelk
