/*
 * Maps command states to and from their stored names through one table, in declaration order.
 * Reading never fails: a text such as "Undone", with a capital, counts as applied, because names
 * are matched exactly.
 */
#include "database/project/enums/command_history_status.h"

#include "database/project/enums/stored_enum_names.h"

namespace zelk {

namespace {

constexpr stored_enum::Names<CommandHistoryStatus, kAllCommandHistoryStatuses.size()> kCommandHistoryStatusTexts{
    QLatin1String("CommandHistoryStatus"),
    {QLatin1String("applied"), QLatin1String("undone"), QLatin1String("abandoned")}};

}  // namespace

QString toText(CommandHistoryStatus value) { return kCommandHistoryStatusTexts.nameOf(value); }

CommandHistoryStatus parseCommandHistoryStatus(QStringView text) {
  return kCommandHistoryStatusTexts.parseOr(text, CommandHistoryStatus::applied);
}

}  // namespace zelk
