#pragma once
// What the dashboard's cards read: the open project's counts, the AI
// providers' set-up, the project's generation activity and "now".
#include "core/state/async_notifier.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "core/time/date_time.h"
#include "features/ai/data/generation_repository.h"
#include "features/dashboard/domain/dashboard_ai_provider.h"
#include "features/dashboard/domain/dashboard_snapshot.h"
#include "features/dashboard/domain/generation_activity.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelk {

class DashboardRepository;
class ProjectSession;

const DashboardRepository* constantDashboardRepository(Ref ref);
QCoro::Task<std::optional<DashboardSnapshot>> loadDashboardSnapshot(Ref ref);
QCoro::Task<std::vector<DashboardAiProvider>> loadDashboardAiProviders(Ref ref);
std::function<DateTime()> systemDashboardClock(Ref ref);

inline const Provider<const DashboardRepository*> dashboardRepositoryProvider{"dashboardRepositoryProvider",
                                                                             constantDashboardRepository};

// None while no project is open.
inline const FutureProvider<std::optional<DashboardSnapshot>> dashboardSnapshotProvider{
    "dashboardSnapshotProvider", loadDashboardSnapshot, {.autoDispose = true}};

// Always four rows: OpenAI, Gemini, Ollama, ComfyUI.
inline const FutureProvider<std::vector<DashboardAiProvider>> dashboardAiProvidersProvider{
    "dashboardAiProvidersProvider", loadDashboardAiProviders, {.autoDispose = true}};

inline const Provider<std::function<DateTime()>> dashboardClockProvider{"dashboardClockProvider",
                                                                        systemDashboardClock};

// The open project's generation activity, read again whenever its job table
// changes; none while no project is open.
class DashboardGenerationJobsController final : public AsyncNotifier<std::optional<GenerationActivity>> {
 public:
  QCoro::Task<std::optional<GenerationActivity>> build() override;

 private:
  std::shared_ptr<JobTableWatch<GenerationActivity>> m_watch;
  StreamSubscription m_watchSubscription;
};

inline const AsyncNotifierProvider<DashboardGenerationJobsController> dashboardGenerationJobsProvider{
    "dashboardGenerationJobsProvider"};

}  // namespace zelk
