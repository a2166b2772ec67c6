#pragma once
// What the worldbuilding workspace remembers beyond one body's life: the
// asset whose sheet the user left for the boards, and the lore entry whose
// sheet is open. Each is held with the project it belongs to and counts
// only while that project is open.
#include "core/state/notifier.h"
#include "features/worldbuilding/domain/world_models.h"

#include <QString>

#include <optional>

namespace zelk {

struct WorldBoardFor {
  QString projectKey;
  QString assetId;
  bool operator==(const WorldBoardFor& other) const = default;
};

struct WorldOpenLore {
  QString projectKey;
  LoreEntityRef entry;
  bool operator==(const WorldOpenLore& other) const = default;
};

inline const StateProvider<std::optional<WorldBoardFor>> worldBoardForProvider{
    "worldBoardForProvider", [](Ref) { return std::optional<WorldBoardFor>{}; }};

inline const StateProvider<std::optional<WorldOpenLore>> worldOpenLoreProvider{
    "worldOpenLoreProvider", [](Ref) { return std::optional<WorldOpenLore>{}; }};

}  // namespace zelk
