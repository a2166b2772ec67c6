/*
 * Maps the four known lower-case provider ids to the names shown to users; the match is
 * case-sensitive and an unknown id passes through.
 */
#include "features/dashboard/domain/generation_activity.h"

namespace zelk {

QString aiProviderDisplayName(const QString& providerId) {
  if (providerId == QLatin1String("openai")) return QStringLiteral("OpenAI");
  if (providerId == QLatin1String("gemini")) return QStringLiteral("Gemini");
  if (providerId == QLatin1String("ollama")) return QStringLiteral("Ollama");
  if (providerId == QLatin1String("comfyui")) return QStringLiteral("ComfyUI");
  return providerId;
}

}  // namespace zelk
