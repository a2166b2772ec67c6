/*
 * Cleans a provider's name for display; simplified() also turns tabs and line breaks into spaces,
 * so white space alone ends up empty.
 */
#include "features/connectors/domain/provider_display_name.h"

#include "features/connectors/domain/invalid_argument.h"

namespace zelk {

QString providerDisplayName(const QString& text) {
  const QString name = text.simplified();
  if (name.isEmpty())
    throw InvalidArgument(QStringLiteral("displayName"),
                          QStringLiteral("A provider display name requires non-empty text."));
  return name;
}

}  // namespace zelk
