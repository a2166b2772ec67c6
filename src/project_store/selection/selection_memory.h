#pragma once
// The entity last selected per workspace and kind, in the order the pairs
// were first remembered. Replacing the id of a pair keeps its place.
#include "project_store/selection/workspace_type_key.h"

#include <optional>
#include <vector>

namespace zelk {

class SelectionMemory {
 public:
  struct Entry {
    WorkspaceTypeKey key;
    QString entityId;
    bool operator==(const Entry& other) const = default;
  };

  SelectionMemory() = default;
  SelectionMemory(std::initializer_list<Entry> entries);

  std::optional<QString> value(const WorkspaceTypeKey& key) const;
  bool contains(const WorkspaceTypeKey& key) const { return find(key) != m_entries.end(); }
  void set(const WorkspaceTypeKey& key, const QString& entityId);
  void remove(const WorkspaceTypeKey& key);

  const std::vector<Entry>& entries() const { return m_entries; }
  bool isEmpty() const { return m_entries.empty(); }

  bool operator==(const SelectionMemory& other) const = default;

 private:
  std::vector<Entry>::const_iterator find(const WorkspaceTypeKey& key) const;

  std::vector<Entry> m_entries;
};

}  // namespace zelk
