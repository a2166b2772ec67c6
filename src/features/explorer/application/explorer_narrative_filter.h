#pragma once
// The character group's filter by narrative role, importance and point of
// view, over the open project's narrative assignments.
#include "core/state/future_provider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelk {

// A character's assignment in one novel as the filter reads it: role tokens
// ("protagonist", ...), importance ("major", ..., "unspecified") and point
// of view ("yes", "no", "unspecified").
struct NarrativeAssignmentEntry {
  QString characterId;
  QStringList roles;
  QString importance;
  QString pov;

  bool operator==(const NarrativeAssignmentEntry&) const = default;
};

using NarrativeAssignmentEntries = QList<NarrativeAssignmentEntry>;

const QStringList& narrativeRoleTokens();
const QStringList& narrativeImportanceTokens();
const QStringList& narrativePovTokens();

struct NarrativeCharacterFilter {
  std::optional<QString> role;
  std::optional<QString> importance;
  std::optional<QString> pov;

  bool isEmpty() const { return !role && !importance && !pov; }
  // A set role must be among some assignment's roles. A set importance
  // ("unspecified" aside) must be some assignment's; "unspecified" must be
  // every assignment's, so a character without assignments passes only
  // that value. The point of view likewise.
  bool matchesCharacter(const NarrativeAssignmentEntries& assignments, const QString& characterId) const;

  bool operator==(const NarrativeCharacterFilter&) const = default;
};

// Every assignment of the open project, unordered; empty without a project.
// Roles that name no role are left out; a missing or unknown importance or
// point of view reads as "unspecified".
QCoro::Task<NarrativeAssignmentEntries> loadExplorerNarrativeAssignments(Ref ref);
inline const FutureProvider<NarrativeAssignmentEntries> explorerNarrativeAssignmentsProvider{
    "explorerNarrativeAssignmentsProvider", loadExplorerNarrativeAssignments};

}  // namespace zelk
