/*
 * Keeps the memory as a flat list searched from the front by key. Both set and remove start from
 * find, and set appends only when the key is absent, so a key has at most one entry.
 */
#include "project_store/selection/selection_memory.h"

#include <algorithm>

namespace zelk {

SelectionMemory::SelectionMemory(std::initializer_list<Entry> entries) {
  // Going through set means a repeated key keeps its first place and takes the last id.
  for (const Entry& entry : entries) set(entry.key, entry.entityId);
}

std::vector<SelectionMemory::Entry>::const_iterator SelectionMemory::find(const WorkspaceTypeKey& key) const {
  return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.key == key; });
}

std::optional<QString> SelectionMemory::value(const WorkspaceTypeKey& key) const {
  const auto found = find(key);
  if (found == m_entries.end()) return std::nullopt;
  return found->entityId;
}

void SelectionMemory::set(const WorkspaceTypeKey& key, const QString& entityId) {
  const auto found = find(key);
  if (found == m_entries.end()) {
    m_entries.push_back({key, entityId});
  } else {
    // find yields a const iterator, so the entry is reached by index to change it in place.
    m_entries[static_cast<std::size_t>(found - m_entries.begin())].entityId = entityId;
  }
}

void SelectionMemory::remove(const WorkspaceTypeKey& key) {
  const auto found = find(key);
  if (found != m_entries.end()) m_entries.erase(found);
}

}  // namespace zelk
