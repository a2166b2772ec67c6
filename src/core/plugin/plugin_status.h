#pragma once
#include <QString>

namespace zelk {

enum class PluginStatus { installed };

// "PluginStatus." followed by the name.
inline QString toString(PluginStatus status) {
  switch (status) {
    case PluginStatus::installed: return QStringLiteral("PluginStatus.installed");
  }
  return {};
}

}  // namespace zelk
