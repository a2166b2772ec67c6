/*
 * Maps context priorities to and from their stored names through one table.
 */
#include "database/project/enums/scene_context_priority.h"

#include "database/project/enums/stored_enum_names.h"

namespace zelk {

namespace {

// Texts run in declaration order, from critical to optional. An unknown one throws and isn't read
// as normal.
constexpr stored_enum::Names<SceneContextPriority, kAllSceneContextPriorities.size()> kSceneContextPriorityTexts{
    QLatin1String("SceneContextPriority"),
    {QLatin1String("critical"), QLatin1String("high"), QLatin1String("normal"), QLatin1String("optional")}};

}  // namespace

QString toText(SceneContextPriority value) { return kSceneContextPriorityTexts.nameOf(value); }

SceneContextPriority parseSceneContextPriority(QStringView text) {
  return kSceneContextPriorityTexts.parseOrThrow(text);
}

}  // namespace zelk
