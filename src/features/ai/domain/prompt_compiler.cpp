/*
 * Flattens a prompt document to plain text by sorting a copy of its sections, so the caller's
 * document keeps its own order.
 */
#include "features/ai/domain/prompt_compiler.h"

#include <algorithm>

namespace zelk {

CompiledPrompt PromptCompiler::compile(const PromptDocument& document) const {
  std::vector<PromptSection> sections = document.sections;
  // Stable, so sections that share an order value stay in document order.
  std::stable_sort(sections.begin(), sections.end(),
                   [](const PromptSection& a, const PromptSection& b) { return a.order < b.order; });
  QString text;
  for (const PromptSection& section : sections) {
    text += section.title.toUpper() + QStringLiteral("\n\n") + section.body + QStringLiteral("\n\n");
  }
  if (!document.negativePrompt.trimmed().isEmpty()) {
    text += QStringLiteral("NEGATIVE PROMPT\n") + document.negativePrompt + QLatin1Char('\n');
  }
  return {text.trimmed()};
}

}  // namespace zelk
