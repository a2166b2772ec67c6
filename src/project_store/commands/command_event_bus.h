#pragma once
#include "core/async/event_stream.h"
#include "project_store/commands/project_mutation_event.h"

namespace zelk {

// Announces committed changes of one open project on a synchronous stream.
class CommandEventBus {
 public:
  CommandEventBus() = default;

  // Throws StateError "Command event bus is closed" once closed.
  void publish(const ProjectMutationEvent& event);
  // Throws the same error as `publish` would; the bus checks it before a
  // change is started, so that nothing is committed that cannot be announced.
  void ensureOpen() const;
  void close();
  bool isClosed() const { return m_stream.isClosed(); }

  EventStream<ProjectMutationEvent>& stream() { return m_stream; }

 private:
  EventStream<ProjectMutationEvent> m_stream{StreamDelivery::synchronous};
};

}  // namespace zelk
