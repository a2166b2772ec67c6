#include "core/state/provider_watcher.h"

#include "core/async/event_loop.h"
#include "core/async/launch.h"

namespace zelk {

ProviderWatcher::ProviderWatcher(ProviderContainer& container, QWidget* widget, std::function<void()> refresh)
    : QObject(widget), m_container(container), m_refresh(std::move(refresh)) {}

ProviderWatcher::~ProviderWatcher() = default;

void ProviderWatcher::refreshNow() {
  if (m_refreshing) return;
  m_scheduled = false;
  m_refreshing = true;
  m_watched.clear();
  try {
    m_refresh();
  } catch (...) {
    // A screen that cannot draw its state is a fault worth a crash report;
    // its subscriptions stay as they were.
    m_refreshing = false;
    async::reportUnhandledError(std::current_exception());
    return;
  }
  m_refreshing = false;
  for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
    it = m_watched.count(it->first) != 0 ? std::next(it) : m_subscriptions.erase(it);
  }
}

void ProviderWatcher::scheduleRefresh() {
  if (m_scheduled) return;
  m_scheduled = true;
  async::post(this, [this] {
    if (m_scheduled) refreshNow();
  });
}

}  // namespace zelk
