#pragma once
// Failures of the SQL layer.
#include "core/errors.h"

#include <vector>

namespace zelk::sql {

// A statement failed in SQLite. The result codes let callers classify the
// failure (busy, read-only, not a database, ...) without parsing text.
class SqliteException : public ZelkException {
 public:
  SqliteException(int extendedResultCode, QString sqliteMessage, QString statement = {});
  QString typeName() const override { return QStringLiteral("SqliteException"); }
  // The failure in the user's words, by its result code; SQLite's own text
  // ("attempt to write a readonly database") is for diagnostics.
  QString userMessage() const override;
  // The primary result code: the low 8 bits of the extended one.
  int resultCode() const { return m_extendedResultCode & 0xff; }
  int extendedResultCode() const { return m_extendedResultCode; }
  const QString& sqliteMessage() const { return m_sqliteMessage; }
  // The statement text (never its bound values); empty for open failures.
  const QString& statement() const { return m_statement; }

 private:
  int m_extendedResultCode;
  QString m_sqliteMessage;
  QString m_statement;
};

enum class IntegrityReason { RequiredButAbsent, NullNotAllowed };

struct IntegrityFailure {
  QString field;
  IntegrityReason reason;
  bool operator==(const IntegrityFailure&) const = default;
};

QString integrityReasonText(IntegrityReason reason);

// An insert or update bundle broke a column rule; nothing was written. The
// message is the bundle's text form, then one line per failing field.
class InvalidDataException : public ZelkException {
 public:
  InvalidDataException(const QString& bundleText, std::vector<IntegrityFailure> failures);
  QString typeName() const override { return QStringLiteral("InvalidDataException"); }
  const std::vector<IntegrityFailure>& failures() const { return m_failures; }

 private:
  std::vector<IntegrityFailure> m_failures;
};

// A stored value could not be read as its column requires (NULL in a NOT
// NULL column, a missing column, text where a number belongs).
ZELK_DECLARE_EXCEPTION(RowReadException, ZelkException)

}  // namespace zelk::sql
