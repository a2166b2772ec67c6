/*
 * Takes the id from the injected clock, so a fixed clock gives a repeatable id.
 */
#include "features/ai/domain/prompt_composer.h"

#include "core/time/clock.h"

namespace zelk {

PromptDocument PromptComposer::compose(const AiContextOptions& /*options*/) const {
  return {QStringLiteral("prompt-") + QString::number(m_clock.now().microsecondsSinceEpoch()), {}, {}};
}

}  // namespace zelk
