#pragma once
#include <QString>

#include <array>

namespace zelk {

// How an asset is carried into another universe.
enum class PortMode { reference, clone, variant, lockedIdentity };

inline constexpr std::array<PortMode, 4> kPortModes = {PortMode::reference, PortMode::clone, PortMode::variant,
                                                      PortMode::lockedIdentity};

QString portModeLabel(PortMode mode);

}  // namespace zelk
