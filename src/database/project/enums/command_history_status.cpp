#include "database/project/enums/command_history_status.h"

#include "database/project/enums/enum_text_table.h"

namespace zelk {

namespace {

constexpr std::array<EnumText<CommandHistoryStatus>, 3> kTexts = {{
    {CommandHistoryStatus::applied, "applied"},
    {CommandHistoryStatus::undone, "undone"},
    {CommandHistoryStatus::abandoned, "abandoned"},
}};

}  // namespace

QString toText(CommandHistoryStatus value) { return enumToText(kTexts, value); }

CommandHistoryStatus parseCommandHistoryStatus(QStringView text) {
  return enumFromText(kTexts, text).value_or(CommandHistoryStatus::applied);
}

}  // namespace zelk
