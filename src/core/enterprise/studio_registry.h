#pragma once
#include <QString>
#include <deque>
#include <vector>

#include "core/time/date_time.h"

namespace zelk {
class Clock;
}

namespace zelk::enterprise {

struct Studio {
  QString id;
  QString name;
  QString plan;
};

struct TeamMember {
  QString name;  // already trimmed
};

// One membership attempt, accepted or refused.
struct AuditEvent {
  DateTime atUtc;
  QString name;  // as given, before trimming
  bool accepted = false;
};

// Keeps only the latest events, oldest first.
class AuditLog {
 public:
  static constexpr std::size_t kCapacity = 200;

  void append(AuditEvent event);
  const std::deque<AuditEvent>& events() const { return m_events; }

 private:
  std::deque<AuditEvent> m_events;
};

class StudioRegistry {
 public:
  StudioRegistry(Studio studio, const Clock& clock);

  // Names are trimmed; empty and already present names (case-sensitive) are
  // refused. Every attempt is audited.
  bool addMember(const QString& name);

  const Studio& studio() const { return m_studio; }
  const std::vector<TeamMember>& members() const { return m_members; }
  const AuditLog& auditLog() const { return m_auditLog; }

 private:
  Studio m_studio;
  const Clock& m_clock;
  AuditLog m_auditLog;
  std::vector<TeamMember> m_members;
};

// The sample studio the studio pages show; built on first read and kept for
// the life of the process.
class DemoStudio {
 public:
  static StudioRegistry& registry();
  static Studio sample();
};

}  // namespace zelk::enterprise
