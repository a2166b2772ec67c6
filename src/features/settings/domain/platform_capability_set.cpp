/*
 * Gives each capability a code name and a display label, and turns a missing one into a refusal.
 * require() checks the set and, on a miss, throws with the text built from the action, the
 * capability's label and the set's own platform label.
 */
#include "features/settings/domain/platform_capability_set.h"

namespace zelk {

QString name(PlatformCapability capability) {
  switch (capability) {
    case PlatformCapability::localFileSystem: return QStringLiteral("localFileSystem");
    case PlatformCapability::projectSqliteDatabase: return QStringLiteral("projectSqliteDatabase");
    case PlatformCapability::readOnlySqlite: return QStringLiteral("readOnlySqlite");
  }
  // Reached only by a value outside the enumerators, such as a cast integer, which yields an empty
  // string.
  return {};
}

QString toString(PlatformCapability capability) { return QStringLiteral("PlatformCapability.") + name(capability); }

QString label(PlatformCapability capability) {
  switch (capability) {
    case PlatformCapability::localFileSystem: return QStringLiteral("Local file system");
    case PlatformCapability::projectSqliteDatabase: return QStringLiteral("Project SQLite database");
    case PlatformCapability::readOnlySqlite: return QStringLiteral("Read-only SQLite");
  }
  return {};
}

// For the action "Export", localFileSystem and the platform label "Web", the text begins: Web
// belum mendukung "Export" (Local file system belum tersedia di platform ini).
QString unsupportedCapabilityMessage(const QString& action, PlatformCapability capability,
                                     const QString& platformLabel) {
  return platformLabel + QStringLiteral(" belum mendukung \"") + action + QStringLiteral("\" (") + label(capability) +
         QStringLiteral(" belum tersedia di platform ini). Gunakan aplikasi desktop (Windows/macOS/Linux) untuk aksi "
                        "ini.");
}

PlatformCapabilitySet PlatformCapabilitySet::desktop() {
  return PlatformCapabilitySet(
      {PlatformCapability::localFileSystem, PlatformCapability::projectSqliteDatabase,
       PlatformCapability::readOnlySqlite},
      QStringLiteral("Desktop"));
}

// Returns silently when the capability is present, so with the desktop() set none of the three
// throws.
void PlatformCapabilitySet::require(PlatformCapability capability, const QString& action) const {
  if (!supports(capability)) throw UnsupportedPlatformCapabilityError(unsupportedMessageFor(capability, action));
}

}  // namespace zelk
