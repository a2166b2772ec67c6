#pragma once
// Typed failures shared by every subsystem. Each carries a readable message;
// `what()` gives it in UTF-8.
#include <QByteArray>
#include <QString>

#include <exception>

namespace zelk {

class ZelkException : public std::exception {
 public:
  explicit ZelkException(QString message);
  const char* what() const noexcept override { return m_utf8.constData(); }
  const QString& message() const { return m_message; }
  // Name of the failure as shown in notices, e.g. "StateError".
  virtual QString typeName() const { return QStringLiteral("Exception"); }
  // "<typeName>: <message>", the form screens and diagnostics show.
  QString toString() const;
  // What a notice tells the user: the message, less what only a developer
  // reads (a failed statement's text).
  virtual QString userMessage() const { return m_message; }

 private:
  QString m_message;
  QByteArray m_utf8;
};

#define ZELK_DECLARE_EXCEPTION(Name, Base)                               \
  class Name : public Base {                                             \
   public:                                                               \
    using Base::Base;                                                    \
    QString typeName() const override { return QStringLiteral(#Name); } \
  };

// A caller passed a value that breaks a rule; the message names the rule.
ZELK_DECLARE_EXCEPTION(ArgumentError, ZelkException)
// An operation was called in a state that does not allow it.
ZELK_DECLARE_EXCEPTION(StateError, ZelkException)
// Text that should have been in a known format (JSON, ISO date) was not.
ZELK_DECLARE_EXCEPTION(FormatException, ZelkException)
// JSON text past what the reader takes from anyone: nested too deep, or
// holding more values than its length allows.
ZELK_DECLARE_EXCEPTION(JsonLimitException, FormatException)
// A path from stored data tried to leave the folder it belongs to.
ZELK_DECLARE_EXCEPTION(PathEscapeException, ArgumentError)

// A statement came after its database was closed, as the reads of a screen
// still finishing do when its project is closed or switched. Shown as a
// StateError, with the message "The database is closed: <path>".
class DatabaseClosedException : public StateError {
 public:
  DatabaseClosedException(const QString& path, bool whileReading);
  // The statement only read: nothing the user asked for was lost.
  bool whileReading() const { return m_whileReading; }

 private:
  bool m_whileReading;
};

// Throws ArgumentError ("Invalid argument (<field>): must not be empty:
// "<value>"") when `value` is empty or only white space.
void requireNotBlank(const QString& value, const char* field);

enum class FileSystemErrorKind { NotFound, AccessDenied, AlreadyExists, CrossDevice, Busy, NoSpace, Other };

QString fileSystemErrorKindName(FileSystemErrorKind kind);
// Maps an operating-system error number to its kind, so that callers never
// compare raw numbers.
FileSystemErrorKind fileSystemErrorKindFromErrno(int error);

class FileSystemException : public ZelkException {
 public:
  FileSystemException(FileSystemErrorKind kind, QString operation, QString path, QString osMessage);
  // Builds the exception from `errno`-style numbers.
  static FileSystemException fromErrno(int error, const QString& operation, const QString& path);

  QString typeName() const override { return QStringLiteral("FileSystemException"); }
  // "<operation>: <path> (<what the system said>)", without the fields'
  // names the diagnostics carry.
  QString userMessage() const override;
  FileSystemErrorKind kind() const { return m_kind; }
  const QString& operation() const { return m_operation; }
  const QString& path() const { return m_path; }
  const QString& osMessage() const { return m_osMessage; }

 private:
  FileSystemErrorKind m_kind;
  QString m_operation;
  QString m_path;
  QString m_osMessage;
};

}  // namespace zelk
