#pragma once
// The capabilities the running platform offers, and the one refusal text for
// an action that needs a missing one.
#include "core/errors.h"
#include "features/settings/domain/platform_capability.h"

#include <QString>

#include <set>

namespace zelk {

// Thrown by PlatformCapabilitySet::require; its text form starts with
// "UnsupportedPlatformCapabilityError: ".
ZELK_DECLARE_EXCEPTION(UnsupportedPlatformCapabilityError, ZelkException)

// `action` in double quotes, the capability's label in parentheses, then the
// advice to use the desktop app.
QString unsupportedCapabilityMessage(const QString& action, PlatformCapability capability,
                                     const QString& platformLabel);

class PlatformCapabilitySet {
 public:
  PlatformCapabilitySet(std::set<PlatformCapability> capabilities, QString platformLabel)
      : m_capabilities(std::move(capabilities)), m_platformLabel(std::move(platformLabel)) {}

  // Every build of the app: all three capabilities, labelled "Desktop".
  static PlatformCapabilitySet desktop();

  const std::set<PlatformCapability>& capabilities() const { return m_capabilities; }
  const QString& platformLabel() const { return m_platformLabel; }

  bool supports(PlatformCapability capability) const { return m_capabilities.count(capability) > 0; }
  // Throws UnsupportedPlatformCapabilityError when the capability is missing.
  void require(PlatformCapability capability, const QString& action) const;
  QString unsupportedMessageFor(PlatformCapability capability, const QString& action) const {
    return unsupportedCapabilityMessage(action, capability, m_platformLabel);
  }

  bool operator==(const PlatformCapabilitySet& other) const = default;

 private:
  std::set<PlatformCapability> m_capabilities;
  QString m_platformLabel;
};

}  // namespace zelk
