/*
 * Builds the texts and kinds that the exception types carry. An errno number is mapped to a kind
 * for callers to branch on and to system text for people to read; the file system exception keeps
 * its parts, so that the diagnostic and the user message can be worded differently.
 */
#include "core/errors.h"

#include <cerrno>
#include <cstring>

namespace zelk {

// The bytes are made from the member, since the parameter has already been moved from; this relies
// on m_message being declared before m_utf8. Holding them here keeps the pointer from what() valid
// for the exception's lifetime.
ZelkException::ZelkException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QString ZelkException::toString() const { return typeName() + QStringLiteral(": ") + m_message; }

QString fileSystemErrorKindName(FileSystemErrorKind kind) {
  switch (kind) {
    case FileSystemErrorKind::NotFound: return QStringLiteral("NotFound");
    case FileSystemErrorKind::AccessDenied: return QStringLiteral("AccessDenied");
    case FileSystemErrorKind::AlreadyExists: return QStringLiteral("AlreadyExists");
    case FileSystemErrorKind::CrossDevice: return QStringLiteral("CrossDevice");
    case FileSystemErrorKind::Busy: return QStringLiteral("Busy");
    case FileSystemErrorKind::NoSpace: return QStringLiteral("NoSpace");
    // Leaves the switch for the return below, which also catches values outside the enum.
    case FileSystemErrorKind::Other: break;
  }
  return QStringLiteral("Other");
}

FileSystemErrorKind fileSystemErrorKindFromErrno(int error) {
  switch (error) {
    case ENOENT:
    // A parent in the path is not a directory, so nothing can exist there.
    case ENOTDIR: return FileSystemErrorKind::NotFound;
    case EACCES:
    case EPERM:
    case EROFS: return FileSystemErrorKind::AccessDenied;
    case EEXIST:
    case ENOTEMPTY: return FileSystemErrorKind::AlreadyExists;
    case EXDEV: return FileSystemErrorKind::CrossDevice;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return FileSystemErrorKind::Busy;
    case ENOSPC:
    case EDQUOT: return FileSystemErrorKind::NoSpace;
    default: return FileSystemErrorKind::Other;
  }
}

namespace {

// "open", "/a" and "Denied" give "open, path = '/a' (OS Error: Denied)"; an empty path or system
// text drops its part.
QString composeMessage(const QString& operation, const QString& path, const QString& osMessage) {
  QString text = operation;
  if (!path.isEmpty()) text += QStringLiteral(", path = '") + path + QLatin1Char('\'');
  if (!osMessage.isEmpty()) text += QStringLiteral(" (OS Error: ") + osMessage + QLatin1Char(')');
  return text;
}

}  // namespace

DatabaseClosedException::DatabaseClosedException(const QString& path, bool whileReading)
    : StateError(QStringLiteral("The database is closed: ") + path), m_whileReading(whileReading) {}

// The base is initialised first, so composeMessage reads the strings before the members below move
// them away.
FileSystemException::FileSystemException(FileSystemErrorKind kind, QString operation, QString path,
                                         QString osMessage)
    : ZelkException(composeMessage(operation, path, osMessage)),
      m_kind(kind),
      m_operation(std::move(operation)),
      m_path(std::move(path)),
      m_osMessage(std::move(osMessage)) {}

QString FileSystemException::userMessage() const {
  QString text = m_operation;
  if (!m_path.isEmpty()) text += QStringLiteral(": ") + m_path;
  if (!m_osMessage.isEmpty()) text += QStringLiteral(" (") + m_osMessage + QLatin1Char(')');
  return text;
}

FileSystemException FileSystemException::fromErrno(int error, const QString& operation, const QString& path) {
  return FileSystemException(fileSystemErrorKindFromErrno(error), operation, path,
                             QString::fromLocal8Bit(std::strerror(error)));
}

void requireNotBlank(const QString& value, const char* field) {
  if (value.trimmed().isEmpty()) {
    // Both values go in through one arg call, so a "%1" inside the value is not replaced in turn.
    throw ArgumentError(QStringLiteral("Invalid argument (%1): must not be empty: \"%2\"")
                            .arg(QLatin1String(field), value));
  }
}

}  // namespace zelk
