#pragma once
// The activity the dashboard shows comes from the generation repository.
#include "features/ai/domain/generation_activity.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zelk {

// "OpenAI", "Gemini", "Ollama", "ComfyUI"; any other id as it is.
QString aiProviderDisplayName(const QString& providerId);

}  // namespace zelk
