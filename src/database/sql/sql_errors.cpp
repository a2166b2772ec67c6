/*
 * Builds the texts of the SQL layer's exceptions. The diagnostic message is put together once, at
 * construction, and handed to the base class; for SQLite failures a separate user message is
 * chosen from the result code when asked for.
 */
#include "database/sql/sql_errors.h"

#include <sqlite3.h>

namespace zelk::sql {

namespace {

// Code 5, "database is locked" and the statement COMMIT give "database is locked (code 5) in:
// COMMIT".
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

// The base is initialised before the members, so the text is built before the arguments are moved
// from.
SqliteException::SqliteException(int extendedResultCode, QString sqliteMessage, QString statement)
    : ZelkException(sqliteText(extendedResultCode, sqliteMessage, statement)),
      m_extendedResultCode(extendedResultCode),
      m_sqliteMessage(std::move(sqliteMessage)),
      m_statement(std::move(statement)) {}

// The trigger test needs the extended code: 1811 & 0xff is 19, plain SQLITE_CONSTRAINT, which
// would give the general conflict text instead of the trigger's words.
QString SqliteException::userMessage() const {
  // A trigger's RAISE carries the words its author chose, not SQLite's.
  if (m_extendedResultCode == SQLITE_CONSTRAINT_TRIGGER) return m_sqliteMessage;
  // The low byte brings variants together: SQLITE_BUSY_SNAPSHOT, 517, becomes 5 and is answered as
  // SQLITE_BUSY.
  switch (resultCode()) {
    case SQLITE_READONLY: return QStringLiteral("The project's files are read-only, so nothing could be saved.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("The project is busy with another change. Try again in a moment.");
    case SQLITE_FULL: return QStringLiteral("The disk is full.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QStringLiteral("The project's database is damaged.");
    case SQLITE_CANTOPEN: return QStringLiteral("The project's database could not be opened.");
    case SQLITE_IOERR: return QStringLiteral("The project's database could not be read or written.");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("Access to the project's database was refused.");
    case SQLITE_CONSTRAINT: return QStringLiteral("The change conflicts with what the project already holds.");
    case SQLITE_NOMEM: return QStringLiteral("There was not enough memory.");
    default: return QStringLiteral("The project's database could not be used.");
  }
}

QString integrityReasonText(IntegrityReason reason) {
  switch (reason) {
    case IntegrityReason::RequiredButAbsent: return QStringLiteral("a value is required but not present");
    case IntegrityReason::NullNotAllowed: return QStringLiteral("null in a column that is not nullable");
  }
  // Reached only by a value outside the enumerators, which gives an empty text.
  return {};
}

// The failures are read for the message first and moved into the member after it.
InvalidDataException::InvalidDataException(const QString& bundleText, std::vector<IntegrityFailure> failures)
    : ZelkException(invalidDataText(bundleText, failures)), m_failures(std::move(failures)) {}

}  // namespace zelk::sql
