/*
 * Passes mutation events on to a stream, checking before each add that it is still open and
 * throwing StateError otherwise.
 */
#include "project_store/commands/command_event_bus.h"

namespace zelk {

void CommandEventBus::ensureOpen() const {
  if (m_stream.isClosed()) throw StateError(QStringLiteral("Command event bus is closed"));
}

void CommandEventBus::publish(const ProjectMutationEvent& event) {
  ensureOpen();
  m_stream.add(event);
}

void CommandEventBus::close() { m_stream.close(); }

}  // namespace zelk
