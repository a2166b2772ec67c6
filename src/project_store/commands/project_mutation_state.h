#pragma once
#include <cstdint>

namespace zelk {

// The project's mutation sequence against the sequence at the last save.
// Deliberately without equality: every derived state counts as a change for
// whoever observes it, even when its numbers match an earlier one.
class ProjectMutationState {
 public:
  constexpr ProjectMutationState(std::int64_t revision = 0, std::int64_t savedRevision = 0)
      : m_revision(revision), m_savedRevision(savedRevision) {}

  // How many command steps (execute, undo, redo) have changed the project.
  constexpr std::int64_t revision() const { return m_revision; }
  constexpr std::int64_t savedRevision() const { return m_savedRevision; }
  constexpr bool hasUnsavedChanges() const { return m_revision != m_savedRevision; }

  constexpr ProjectMutationState mutated() const { return {m_revision + 1, m_savedRevision}; }
  constexpr ProjectMutationState saved() const { return {m_revision, m_revision}; }

 private:
  std::int64_t m_revision;
  std::int64_t m_savedRevision;
};

}  // namespace zelk
