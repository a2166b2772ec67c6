#pragma once
#include <QString>
#include <QStringView>

#include <array>

namespace zelk {

// The state of a recorded command; stored in `command_history_entries.status`
// by its name. abandoned is final: the command was undone and then another
// command ran, so it can never be redone.
enum class CommandHistoryStatus {
  applied,
  undone,
  abandoned,
};

// Every value, in declaration order.
inline constexpr std::array<CommandHistoryStatus, 3> kAllCommandHistoryStatuses = {
    CommandHistoryStatus::applied,
    CommandHistoryStatus::undone,
    CommandHistoryStatus::abandoned,
};

QString toText(CommandHistoryStatus value);

// The value whose text equals `text` exactly.
// Any other text counts as applied.
CommandHistoryStatus parseCommandHistoryStatus(QStringView text);

}  // namespace zelk
