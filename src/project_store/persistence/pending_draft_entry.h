#pragma once
#include <QString>

#include <optional>

namespace zelk {

// One entry of the draft journal as the recovery panel offers it. A corrupt
// entry carries its file's base name as `sceneId` and no content;
// acknowledging that id without content removes it.
struct PendingDraftEntry {
  QString sceneId;
  QString content;
  bool corrupt = false;
  // For an entry set aside for recovery: its file, which restoring or
  // discarding it removes.
  QString keptFile{};
  // What the target stored when the edit began, where the stage said.
  std::optional<QString> base{};

  bool operator==(const PendingDraftEntry& other) const = default;
};

}  // namespace zelk
