#pragma once
// Builds a prompt document from the chosen context. No project context is
// gathered yet, so every document is empty apart from its id.
#include "features/ai/domain/prompt_document.h"

namespace zelk {

class Clock;

class PromptComposer {
 public:
  explicit PromptComposer(const Clock& clock) : m_clock(clock) {}

  PromptDocument compose(const AiContextOptions& options) const;

 private:
  const Clock& m_clock;
};

}  // namespace zelk
