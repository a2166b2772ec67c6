/*
 * Keeps a studio's member list and logs each attempt to join it; the demo registry is one shared
 * instance filled through the same addMember path.
 */
#include "core/enterprise/studio_registry.h"

#include <algorithm>

#include "core/time/clock.h"

namespace zelk::enterprise {

void AuditLog::append(AuditEvent event) {
  m_events.push_back(std::move(event));
  while (m_events.size() > kCapacity) m_events.pop_front();
}

// The clock is held by reference, so it must outlive the registry.
StudioRegistry::StudioRegistry(Studio studio, const Clock& clock) : m_studio(std::move(studio)), m_clock(clock) {}

bool StudioRegistry::addMember(const QString& name) {
  const QString trimmed = name.trimmed();
  const bool accepted = !trimmed.isEmpty() && std::none_of(m_members.begin(), m_members.end(), [&](const TeamMember& m) {
    return m.name == trimmed;
  });
  if (accepted) m_members.push_back(TeamMember{trimmed});
  // Logged after the decision and with the raw text: " bob " after "bob" is refused and recorded
  // with its spaces.
  m_auditLog.append(AuditEvent{m_clock.nowUtc(), name, accepted});
  return accepted;
}

Studio DemoStudio::sample() {
  return Studio{QStringLiteral("st-demo"), QStringLiteral("Zelk Studio"), QStringLiteral("enterprise")};
}

StudioRegistry& DemoStudio::registry() {
  static StudioRegistry registry = [] {
    StudioRegistry built(sample(), SystemClock::instance());
    // Seeding leaves three accepted events in the audit log.
    for (const char* name : {"alice", "bob", "carol"}) built.addMember(QString::fromLatin1(name));
    return built;
  }();
  return registry;
}

}  // namespace zelk::enterprise
