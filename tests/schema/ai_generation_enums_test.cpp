/*
 * Pins the texts and numbers under which the enums of AI generation are stored, so that a change
 * in code cannot quietly alter what saved rows mean. Tables of value and text feed one helper that
 * checks writing and reading for each pair. Names outside the tables must throw FormatException,
 * with a message fixed here too. Priority is stored as a number instead, and there a value out of
 * range is clamped, not refused.
 */
#include "core/errors.h"
#include "database/project/enums/ai_generation_enums.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace zelk {
namespace {

// The stored texts, spelled out here rather than derived, so a renamed value
// or a slip in the name table shows up as a changed stored text.
template <typename Enum>
using NameCases = std::vector<std::pair<Enum, QString>>;

// These tables are kept by hand: a value added to the enum is not tested until it gets a line
// here.
const NameCases<GenerationJobStatus> kStatuses = {
    {GenerationJobStatus::queued, "queued"},       {GenerationJobStatus::preparing, "preparing"},
    {GenerationJobStatus::running, "running"},     {GenerationJobStatus::completed, "completed"},
    {GenerationJobStatus::failed, "failed"},       {GenerationJobStatus::cancelled, "cancelled"}};

const NameCases<AiOutputType> kOutputTypes = {{AiOutputType::text, "text"},
                                              {AiOutputType::image, "image"},
                                              {AiOutputType::video, "video"},
                                              {AiOutputType::audio, "audio"}};

const NameCases<PromptTarget> kTargets = {
    {PromptTarget::image, "image"},
    {PromptTarget::video, "video"},
    {PromptTarget::story, "story"},
    {PromptTarget::characterConsistency, "characterConsistency"},
    {PromptTarget::environment, "environment"},
    {PromptTarget::wardrobe, "wardrobe"},
    {PromptTarget::weapon, "weapon"},
    {PromptTarget::creature, "creature"},
    {PromptTarget::vehicle, "vehicle"},
    {PromptTarget::prop, "prop"},
    {PromptTarget::vfx, "vfx"},
    {PromptTarget::audio, "audio"},
    {PromptTarget::dialogue, "dialogue"}};

// The parse function is passed in because each enum has one with its own name, while toText is
// chosen by the type of the value.
template <typename Enum, typename Parse>
void expectRoundTrips(const NameCases<Enum>& cases, Parse parse) {
  for (const auto& [value, name] : cases) {
    // Both directions are held against the literal text. Writing and reading back alone would
    // still pass if both used the same wrong name.
    EXPECT_EQ(toText(value), name);
    EXPECT_EQ(parse(name), value) << name.toStdString();
  }
}

TEST(AiGenerationEnums, EveryValueIsWrittenAndReadByItsStoredName) {
  expectRoundTrips(kStatuses, parseGenerationJobStatus);
  expectRoundTrips(kOutputTypes, parseAiOutputType);
  expectRoundTrips(kTargets, parsePromptTarget);
}

TEST(AiGenerationEnums, UnknownNamesFailWithoutFallback) {
  // Near misses of real names: case, spacing, another spelling, the qualified
  // text form, and a snake_case target.
  const std::vector<QString> statuses = {"", "Queued", " queued", "queued ", "canceled", "GenerationJobStatus.queued",
                                         "pending"};
  for (const QString& name : statuses) {
    EXPECT_THROW(parseGenerationJobStatus(name), FormatException) << name.toStdString();
  }
  const std::vector<QString> targets = {"", "Image", "character_consistency", "characterconsistency", "PromptTarget.image",
                                        "sound"};
  for (const QString& name : targets) {
    EXPECT_THROW(parsePromptTarget(name), FormatException) << name.toStdString();
  }
  for (const QString& name : {QStringLiteral(""), QStringLiteral("Text"), QStringLiteral("bin")}) {
    EXPECT_THROW(parseAiOutputType(name), FormatException) << name.toStdString();
  }
}

TEST(AiGenerationEnums, UnknownNameErrorNamesTheEnumAndTheText) {
  // A failed job stores this text as its error, so it must say what was wrong.
  try {
    parsePromptTarget("sketch");
    // Without this line a parse that returned normally would skip the catch block and the test
    // would pass.
    FAIL() << "expected FormatException";
  } catch (const FormatException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Unknown PromptTarget name: \"sketch\""));
  }
}

TEST(AiGenerationEnums, PriorityIsStoredByPositionAndClampedOnRead) {
  // The position is what the database holds, so reordering the enum or inserting a value in the
  // middle would change the meaning of stored rows.
  const std::vector<std::pair<GenerationPriority, std::int64_t>> stored = {
      {GenerationPriority::low, 0}, {GenerationPriority::normal, 1}, {GenerationPriority::high, 2}};
  for (const auto& [priority, position] : stored) {
    EXPECT_EQ(toStoredPosition(priority), position);
    EXPECT_EQ(generationPriorityFromPosition(position), priority);
  }
  // The extremes guard against narrowing before the clamp: the largest 64-bit value cut to 32 bits
  // is -1, which would come out as low instead of high.
  const std::vector<std::pair<std::int64_t, GenerationPriority>> clamped = {
      {-1, GenerationPriority::low},
      {-3, GenerationPriority::low},
      {std::numeric_limits<std::int64_t>::min(), GenerationPriority::low},
      {3, GenerationPriority::high},
      {7, GenerationPriority::high},
      {std::numeric_limits<std::int64_t>::max(), GenerationPriority::high}};
  for (const auto& [position, priority] : clamped) {
    EXPECT_EQ(generationPriorityFromPosition(position), priority) << position;
  }
}

}  // namespace
}  // namespace zelk
