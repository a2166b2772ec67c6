#include "app/navigation/navigation_history_controller.h"

#include "app/router/route_location.h"

namespace zelk {

namespace {

// Screens the user should never be sent back to.
bool isSkipped(const QString& path) {
  return path == QLatin1String("/splash") || path == QLatin1String("/login") || path == QLatin1String("/register") ||
         path == QLatin1String("/forgot-password");
}

}  // namespace

void NavigationHistoryController::record(const QString& location) {
  if (isSkipped(RouteLocation::parse(location).path())) return;
  if (!m_entries.isEmpty() && m_entries.last() == location) return;
  if (!m_pendingBackTarget || *m_pendingBackTarget != location) {
    m_pendingBackTarget.reset();
    m_entries.append(location);
    if (m_entries.size() > kCapacity) m_entries.remove(0, m_entries.size() - kCapacity);
  } else {
    // Arrived at the back target: drop the page we left instead of adding
    // the target a second time.
    m_pendingBackTarget.reset();
    m_entries.removeLast();
  }
  Q_EMIT entriesChanged(m_entries);
}

std::optional<QString> NavigationHistoryController::previous() const {
  if (m_entries.size() < 2) return std::nullopt;
  return m_entries.at(m_entries.size() - 2);
}

std::optional<QString> NavigationHistoryController::beginBack() {
  m_pendingBackTarget = previous();
  return m_pendingBackTarget;
}

}  // namespace zelk
