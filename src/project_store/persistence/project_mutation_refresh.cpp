/*
 * Ties a provider to the session's command event bus: an event invalidates the provider, and its
 * disposal cancels the subscription.
 */
#include "project_store/persistence/project_mutation_refresh.h"

#include "project_store/commands/command_event_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_session.h"

namespace zelk {

void refreshOnProjectMutation(const Ref& ref, const std::shared_ptr<ProjectSession>& session) {
  CommandEventBus& events = session->mutationRuntime().eventBus();
  if (events.isClosed()) return;
  // Held weakly, so the listener does not keep the provider's state alive; an event arriving after
  // that state is gone does nothing.
  const std::weak_ptr<detail::RefState> state = ref.state();
  auto subscription = std::make_shared<StreamSubscription>(events.stream().listen([state](const auto&) {
    const std::shared_ptr<detail::RefState> current = state.lock();
    if (!current) return;
    const Ref owner(current);
    if (owner.mounted()) owner.invalidateSelf();
  }));
  // After the return, this callback holds the only reference to the shared subscription.
  ref.onDispose([subscription] { subscription->cancel(); });
}

}  // namespace zelk
