#pragma once
// A selection memory as one line of text, so that a failed comparison shows
// what the memory held and in which order.
#include "project_store/selection/selection_memory.h"

#include <QStringList>

namespace zelk::testing {

inline QString describeMemory(const SelectionMemory& memory) {
  QStringList parts;
  for (const SelectionMemory::Entry& entry : memory.entries()) {
    parts << entry.key.workspaceKey + QLatin1Char('/') + assetTypeName(entry.key.type) + QLatin1Char('=') +
                 entry.entityId;
  }
  return parts.join(QLatin1Char(' '));
}

}  // namespace zelk::testing
