#pragma once
// The section each kind of centre workspace shows, after its label has been
// made canonical. One label per kind for the whole run: it is kept across
// projects and never written to disk.
#include <QString>

#include <map>
#include <optional>

namespace zelk {

enum class WorkspaceKind { novel, character, worldbuilding, asset };

// "WorkspaceKind." followed by the value's name.
QString workspaceKindText(WorkspaceKind kind);

class WorkspaceSectionState {
 public:
  std::optional<QString> sectionOf(WorkspaceKind kind) const;
  // A new state with the canonical form of `label` stored for `kind`.
  WorkspaceSectionState activate(WorkspaceKind kind, const QString& label) const;

  const std::map<WorkspaceKind, QString>& sections() const { return m_sections; }

  friend bool operator==(const WorkspaceSectionState&, const WorkspaceSectionState&) = default;

 private:
  std::map<WorkspaceKind, QString> m_sections;
};

}  // namespace zelk
