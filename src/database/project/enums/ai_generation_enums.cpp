#include "database/project/enums/ai_generation_enums.h"

#include "core/errors.h"

#include <array>
#include <cstddef>

namespace zelk {
namespace {

// Names in declaration order: the enum value is the index.
constexpr std::array<const char*, 6> kJobStatusNames = {"queued",    "preparing", "running",
                                                        "completed", "failed",    "cancelled"};
constexpr std::array<const char*, 4> kOutputTypeNames = {"text", "image", "video", "audio"};
constexpr std::array<const char*, 13> kPromptTargetNames = {
    "image", "video",   "story",    "characterConsistency", "environment", "wardrobe", "weapon",
    "creature", "vehicle", "prop", "vfx",                  "audio",       "dialogue"};

static_assert(kJobStatusNames.size() == static_cast<std::size_t>(GenerationJobStatus::cancelled) + 1);
static_assert(kOutputTypeNames.size() == static_cast<std::size_t>(AiOutputType::audio) + 1);
static_assert(kPromptTargetNames.size() == static_cast<std::size_t>(PromptTarget::dialogue) + 1);

template <typename Enum, std::size_t N>
QString nameOf(const std::array<const char*, N>& names, Enum value) {
  return QString::fromLatin1(names.at(static_cast<std::size_t>(value)));
}

template <typename Enum, std::size_t N>
Enum parseName(const std::array<const char*, N>& names, const QString& name, const char* enumName) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == QLatin1String(names[i])) return static_cast<Enum>(i);
  }
  throw ArgumentError(QStringLiteral("No %1 value with the name \"%2\"").arg(QLatin1String(enumName), name));
}

}  // namespace

QString toText(GenerationJobStatus status) { return nameOf(kJobStatusNames, status); }
QString toText(AiOutputType type) { return nameOf(kOutputTypeNames, type); }
QString toText(PromptTarget target) { return nameOf(kPromptTargetNames, target); }

GenerationJobStatus parseGenerationJobStatus(const QString& name) {
  return parseName<GenerationJobStatus>(kJobStatusNames, name, "GenerationJobStatus");
}

AiOutputType parseAiOutputType(const QString& name) {
  return parseName<AiOutputType>(kOutputTypeNames, name, "AiOutputType");
}

PromptTarget parsePromptTarget(const QString& name) {
  return parseName<PromptTarget>(kPromptTargetNames, name, "PromptTarget");
}

std::int64_t toStoredPosition(GenerationPriority priority) { return static_cast<std::int64_t>(priority); }

GenerationPriority generationPriorityFromPosition(std::int64_t position) {
  if (position <= 0) return GenerationPriority::low;
  if (position >= 2) return GenerationPriority::high;
  return GenerationPriority::normal;
}

}  // namespace zelk
