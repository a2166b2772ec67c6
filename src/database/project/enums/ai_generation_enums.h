#pragma once
// The coded values that generation jobs, their outputs and their prompts keep
// in the project database. Each is written and read back only through the
// functions here, so the stored texts live in one place.
#include <QString>

#include <cstdint>

namespace zelk {

// Stored by name in `ai_generation_jobs.status`. `preparing` is never written
// but is accepted when read.
enum class GenerationJobStatus { queued, preparing, running, completed, failed, cancelled };

// Stored by position (0, 1, 2) in `ai_generation_jobs.priority`.
enum class GenerationPriority { low, normal, high };

// Stored by name in `ai_generation_outputs.output_type`. The providers produce
// only `text` and `image`; `video` and `audio` exist for the output store's
// file extensions.
enum class AiOutputType { text, image, video, audio };

// Stored by name in `ai_prompt_history.target`.
enum class PromptTarget {
  image,
  video,
  story,
  characterConsistency,
  environment,
  wardrobe,
  weapon,
  creature,
  vehicle,
  prop,
  vfx,
  audio,
  dialogue,
};

QString toText(GenerationJobStatus status);
QString toText(AiOutputType type);
QString toText(PromptTarget target);

// The parsers accept the exact stored names only: there is no fallback value,
// because a job with an unknown status or target must fail visibly rather than
// run as something else. Unknown names throw FormatException naming the type
// and the text.
GenerationJobStatus parseGenerationJobStatus(const QString& name);
AiOutputType parseAiOutputType(const QString& name);
PromptTarget parsePromptTarget(const QString& name);

std::int64_t toStoredPosition(GenerationPriority priority);
// Out-of-range numbers are clamped, so anything below 0 reads as `low` and
// anything above 2 as `high`; the row itself keeps the stored number.
GenerationPriority generationPriorityFromPosition(std::int64_t position);

}  // namespace zelk
