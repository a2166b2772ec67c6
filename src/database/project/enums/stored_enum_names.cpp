/*
 * Builds the message of a failed strict lookup, with the rejected text unchanged between double
 * quotes, and throws it.
 */
#include "database/project/enums/stored_enum_names.h"

#include "core/errors.h"

namespace zelk::stored_enum {

void throwUnknownName(QLatin1String typeName, QStringView text) {
  QString message = QStringLiteral("Unknown ") + typeName + QStringLiteral(" name: \"");
  message.append(text).append(u'"');
  throw FormatException(message);
}

}  // namespace zelk::stored_enum
