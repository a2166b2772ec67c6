/*
 * Converts the coded values of generation jobs, outputs and prompts to and from their stored form.
 * Status, output type and prompt target go through one name table each, used for both directions,
 * and an unknown name throws. Priority is stored as a number instead and is clamped when read.
 */
#include "database/project/enums/ai_generation_enums.h"

#include "database/project/enums/stored_enum_names.h"

#include <cstddef>

namespace zelk {
namespace {

// The texts carry no enumerators, so position is the only link: they must stay in declaration
// order.
constexpr stored_enum::Names<GenerationJobStatus, 6> kJobStatuses{
    QLatin1String("GenerationJobStatus"),
    {QLatin1String("queued"), QLatin1String("preparing"), QLatin1String("running"), QLatin1String("completed"),
     QLatin1String("failed"), QLatin1String("cancelled")}};
constexpr stored_enum::Names<AiOutputType, 4> kOutputTypes{
    QLatin1String("AiOutputType"),
    {QLatin1String("text"), QLatin1String("image"), QLatin1String("video"), QLatin1String("audio")}};
constexpr stored_enum::Names<PromptTarget, 13> kPromptTargets{
    QLatin1String("PromptTarget"),
    {QLatin1String("image"), QLatin1String("video"), QLatin1String("story"), QLatin1String("characterConsistency"),
     QLatin1String("environment"), QLatin1String("wardrobe"), QLatin1String("weapon"), QLatin1String("creature"),
     QLatin1String("vehicle"), QLatin1String("prop"), QLatin1String("vfx"), QLatin1String("audio"),
     QLatin1String("dialogue")}};

// Adding an enumerator after the last one named here needs that name moved on as well. The checks
// compare sizes, not the order of the texts.
static_assert(kJobStatuses.values.size() == static_cast<std::size_t>(GenerationJobStatus::cancelled) + 1);
static_assert(kOutputTypes.values.size() == static_cast<std::size_t>(AiOutputType::audio) + 1);
static_assert(kPromptTargets.values.size() == static_cast<std::size_t>(PromptTarget::dialogue) + 1);

}  // namespace

QString toText(GenerationJobStatus status) { return kJobStatuses.nameOf(status); }
QString toText(AiOutputType type) { return kOutputTypes.nameOf(type); }
QString toText(PromptTarget target) { return kPromptTargets.nameOf(target); }

GenerationJobStatus parseGenerationJobStatus(const QString& name) { return kJobStatuses.parseOrThrow(name); }
AiOutputType parseAiOutputType(const QString& name) { return kOutputTypes.parseOrThrow(name); }
PromptTarget parsePromptTarget(const QString& name) { return kPromptTargets.parseOrThrow(name); }

// The stored number is the declaration position, so reordering GenerationPriority would change the
// meaning of rows already written.
std::int64_t toStoredPosition(GenerationPriority priority) { return static_cast<std::int64_t>(priority); }

// For example, -3 reads as low, 1 as normal and 7 as high. Writing that last value back stores 2,
// not 7.
GenerationPriority generationPriorityFromPosition(std::int64_t position) {
  if (position <= 0) return GenerationPriority::low;
  if (position >= 2) return GenerationPriority::high;
  return GenerationPriority::normal;
}

}  // namespace zelk
