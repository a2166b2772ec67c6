#include "database/sql/sql_errors.h"

namespace zelk::sql {

namespace {

QString sqliteText(int code, const QString& message, const QString& statement) {
  QString text = message + QStringLiteral(" (code %1)").arg(code);
  if (!statement.isEmpty()) text += QStringLiteral(" in: ") + statement;
  return text;
}

QString invalidDataText(const QString& bundleText, const std::vector<IntegrityFailure>& failures) {
  QString text = QStringLiteral("Invalid data: ") + bundleText;
  for (const IntegrityFailure& failure : failures) {
    text += QLatin1Char('\n') + failure.field + QStringLiteral(": ") + integrityReasonText(failure.reason);
  }
  return text;
}

}  // namespace

SqliteException::SqliteException(int extendedResultCode, QString sqliteMessage, QString statement)
    : ZelkException(sqliteText(extendedResultCode, sqliteMessage, statement)),
      m_extendedResultCode(extendedResultCode),
      m_sqliteMessage(std::move(sqliteMessage)),
      m_statement(std::move(statement)) {}

QString integrityReasonText(IntegrityReason reason) {
  switch (reason) {
    case IntegrityReason::RequiredButAbsent: return QStringLiteral("a value is required but not present");
    case IntegrityReason::NullNotAllowed: return QStringLiteral("null in a column that is not nullable");
  }
  return {};
}

InvalidDataException::InvalidDataException(const QString& bundleText, std::vector<IntegrityFailure> failures)
    : ZelkException(invalidDataText(bundleText, failures)), m_failures(std::move(failures)) {}

}  // namespace zelk::sql
