#pragma once
// The project's characters to link to a novel, picked in a small dialog
// opened with open().
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace zelk {

// The picked character's id; nothing when cancelled. `characters` holds
// (id, display name) pairs in the order shown.
QCoro::Task<std::optional<QString>> pickWorkspaceCharacter(QWidget* context,
                                                           std::vector<std::pair<QString, QString>> characters);

}  // namespace zelk
