#include "database/project/enums/scene_context_priority.h"

#include "core/errors.h"
#include "database/project/enums/enum_text_table.h"

namespace zelk {

namespace {

constexpr std::array<EnumText<SceneContextPriority>, 4> kTexts = {{
    {SceneContextPriority::critical, "critical"},
    {SceneContextPriority::high, "high"},
    {SceneContextPriority::normal, "normal"},
    {SceneContextPriority::optional, "optional"},
}};

}  // namespace

QString toText(SceneContextPriority value) { return enumToText(kTexts, value); }

SceneContextPriority parseSceneContextPriority(QStringView text) {
  if (const auto value = enumFromText(kTexts, text)) return *value;
  throw FormatException(QStringLiteral("Not a SceneContextPriority name: ") + text.toString());
}

}  // namespace zelk
