#pragma once
// Turns a prompt document into one block of text: sections by their order
// under upper-case headings, then the negative prompt.
#include "features/ai/domain/prompt_document.h"

namespace zelk {

class PromptCompiler {
 public:
  CompiledPrompt compile(const PromptDocument& document) const;
};

}  // namespace zelk
