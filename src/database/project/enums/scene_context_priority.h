#pragma once
#include <QString>
#include <QStringView>

#include <array>

namespace zelk {

// How much an instance matters in its scene; stored in
// `scene_asset_instances.context_priority` by its name.
enum class SceneContextPriority {
  critical,
  high,
  normal,
  optional,
};

// Every value, in declaration order.
inline constexpr std::array<SceneContextPriority, 4> kAllSceneContextPriorities = {
    SceneContextPriority::critical,
    SceneContextPriority::high,
    SceneContextPriority::normal,
    SceneContextPriority::optional,
};

QString toText(SceneContextPriority value);

// The value whose text equals `text` exactly.
// A text that names no value fails with a FormatException, like an unknown
// SceneAssetType.
SceneContextPriority parseSceneContextPriority(QStringView text);

}  // namespace zelk
