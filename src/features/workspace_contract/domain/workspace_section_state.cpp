/*
 * Keeps one section label per workspace kind in an immutable style: activate copies the state and
 * canonicalizes the label before storing it, so sectionOf returns the canonical form.
 */
#include "features/workspace_contract/domain/workspace_section_state.h"

#include "features/workspace_contract/domain/canonical_workspace_section.h"

namespace zelk {

QString workspaceKindText(WorkspaceKind kind) {
  switch (kind) {
    case WorkspaceKind::novel: return QStringLiteral("WorkspaceKind.novel");
    case WorkspaceKind::character: return QStringLiteral("WorkspaceKind.character");
    case WorkspaceKind::worldbuilding: return QStringLiteral("WorkspaceKind.worldbuilding");
    case WorkspaceKind::asset: return QStringLiteral("WorkspaceKind.asset");
  }
  // Reached just for a value outside the enum; the result is then a null string.
  return {};
}

std::optional<QString> WorkspaceSectionState::sectionOf(WorkspaceKind kind) const {
  const auto found = m_sections.find(kind);
  if (found == m_sections.end()) return std::nullopt;
  return found->second;
}

WorkspaceSectionState WorkspaceSectionState::activate(WorkspaceKind kind, const QString& label) const {
  WorkspaceSectionState next = *this;
  // Adds the kind or overwrites its earlier label; `*this` stays unchanged.
  next.m_sections[kind] = canonicalWorkspaceSection(kind, label);
  return next;
}

}  // namespace zelk
