#pragma once
// A structured prompt and what a composed prompt may draw on.
#include <QString>

#include <vector>

namespace zelk {

struct PromptSection {
  QString title;
  QString body;
  // Smaller comes first.
  int order = 0;

  bool operator==(const PromptSection&) const = default;
};

struct PromptDocument {
  // "prompt-" and the microseconds since the epoch at composition.
  QString id;
  std::vector<PromptSection> sections;
  QString negativePrompt;

  bool operator==(const PromptDocument&) const = default;
};

struct CompiledPrompt {
  QString text;
};

// Which kinds of project context a composed prompt draws on. The composer
// screen offers the first six; the last two are always on.
struct AiContextOptions {
  bool character = true;
  bool identityLocks = true;
  bool wardrobe = true;
  bool weapon = true;
  bool environment = true;
  bool timeline = true;
  bool styleGuide = true;
  bool projectLore = true;

  bool operator==(const AiContextOptions&) const = default;
};

}  // namespace zelk
