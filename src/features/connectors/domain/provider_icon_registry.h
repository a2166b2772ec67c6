#pragma once
// The 32 outside providers the account centre shows, and how each is drawn.
#include "features/connectors/domain/provider_icon_entry.h"

#include <QList>

namespace zelk {

class ProviderIconRegistry {
 public:
  // A repeated id throws an InvalidArgument naming `entries`.
  explicit ProviderIconRegistry(QList<ProviderIconEntry> entries);
  static const ProviderIconRegistry& standard();

  const QList<ProviderIconEntry>& all() const { return m_entries; }
  // Never none: an unknown id gets a generic identity entry, an entry
  // without a mark its generic copy.
  ProviderIconEntry resolve(const QString& providerId) const;
  // As resolve; a dark surface swaps a mark that cannot sit on it for the
  // generic glyph.
  ProviderIconEntry resolveForSurface(const QString& providerId, bool darkSurface) const;

 private:
  QList<ProviderIconEntry> m_entries;
};

}  // namespace zelk
