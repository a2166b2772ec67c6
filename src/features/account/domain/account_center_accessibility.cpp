/*
 * Composes the sentences read out for providers, charts, searches and tabs. Names, statuses,
 * titles and tab labels pass through requireText(), which trims them or throws, so no announcement
 * has a blank where one of them belongs.
 */
#include "features/account/domain/account_center_accessibility.h"

#include "features/connectors/domain/invalid_argument.h"

namespace zelk {

namespace {

// `name` is the argument's name for the error, not part of the text returned.
QString requireText(const QString& value, const QString& name) {
  const QString trimmed = value.trimmed();
  if (trimmed.isEmpty()) throw InvalidArgument(name, QStringLiteral("must not be empty"));
  return trimmed;
}

}  // namespace

QString AccountCenterAccessibility::providerSemanticsLabel(const QString& name, const QString& status) {
  // Checked in a statement of its own, so when both are blank the error names `name`.
  const QString trimmedName = requireText(name, QStringLiteral("name"));
  return trimmedName + QStringLiteral(", ") + requireText(status, QStringLiteral("status"));
}

QString AccountCenterAccessibility::chartTextAlternative(const QStringList& lines, const QString& title) {
  // Checked before the lines, so a blank title throws even when there is nothing to list.
  const QString heading = requireText(title, QStringLiteral("title"));
  QStringList kept;
  for (const QString& line : lines) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) kept.append(trimmed);
  }
  if (kept.isEmpty()) return heading;
  // Title "Usage" with lines "Mon 3", " " and "Tue 5" gives "Usage. Mon 3 Tue 5".
  return heading + QStringLiteral(". ") + kept.join(QLatin1Char(' '));
}

QString AccountCenterKeyboardScreenReader::searchResultsAnnouncement(int count) {
  if (count < 0) throw InvalidArgument(QStringLiteral("count"), QStringLiteral("must not be negative"));
  // Zero and one have their own wording, since "1 sections match" would read wrongly.
  if (count == 0) return QStringLiteral("No account sections match that search.");
  if (count == 1) return QStringLiteral("1 account section matches that search.");
  return QString::number(count) + QStringLiteral(" account sections match that search.");
}

QString AccountCenterKeyboardScreenReader::tabSelectedAnnouncement(const QString& tabLabel) {
  return requireText(tabLabel, QStringLiteral("tabLabel")) + QStringLiteral(" tab selected");
}

QString AccountCenterKeyboardScreenReader::providerDetailsAnnouncement(const QString& name, bool opened,
                                                                       const QString& status) {
  // The label's checks hold for closing too: a blank status throws whether `opened` is true or
  // false.
  return (opened ? QStringLiteral("Provider details opened. ") : QStringLiteral("Provider details closed. ")) +
         AccountCenterAccessibility::providerSemanticsLabel(name, status);
}

}  // namespace zelk
