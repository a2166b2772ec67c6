#pragma once
// What part a character plays in one novel: its roles there, how important
// it is and whether the novel is told from its point of view.
#include "core/json/json.h"

#include <QString>

#include <array>
#include <vector>

namespace zelk {

enum class NarrativeRole { protagonist, antagonist, supporting, background };
enum class NarrativeImportance { major, supporting, minor, unspecified };
enum class NarrativePov { yes, no, unspecified };

inline constexpr std::array<NarrativeRole, 4> kAllNarrativeRoles = {
    NarrativeRole::protagonist, NarrativeRole::antagonist, NarrativeRole::supporting, NarrativeRole::background};
inline constexpr std::array<NarrativeImportance, 4> kAllNarrativeImportances = {
    NarrativeImportance::major, NarrativeImportance::supporting, NarrativeImportance::minor,
    NarrativeImportance::unspecified};
inline constexpr std::array<NarrativePov, 3> kAllNarrativePovs = {NarrativePov::yes, NarrativePov::no,
                                                                   NarrativePov::unspecified};

// The stored tokens are the values' names.
QString narrativeToken(NarrativeRole value);
QString narrativeToken(NarrativeImportance value);
QString narrativeToken(NarrativePov value);
// Exact, case-sensitive matches; an unknown token throws an ArgumentError
// naming "roles", "importance" or "pov".
NarrativeRole narrativeRoleFromWire(const QString& token);
NarrativeImportance narrativeImportanceFromWire(const QString& token);
NarrativePov narrativePovFromWire(const QString& token);

class NarrativeAssignment {
 public:
  // Throws an ArgumentError naming the first blank id. Repeated roles
  // collapse; the first appearance keeps its place.
  NarrativeAssignment(QString novelWorkspaceId, QString characterId, std::vector<NarrativeRole> roles = {},
                      NarrativeImportance importance = NarrativeImportance::unspecified,
                      NarrativePov pov = NarrativePov::unspecified);

  const QString& novelWorkspaceId() const { return m_novelWorkspaceId; }
  const QString& characterId() const { return m_characterId; }
  // In the order they were added.
  const std::vector<NarrativeRole>& roles() const { return m_roles; }
  bool hasRole(NarrativeRole role) const;
  NarrativeImportance importance() const { return m_importance; }
  NarrativePov pov() const { return m_pov; }

  // Roles compare as a set.
  bool operator==(const NarrativeAssignment& other) const;
  std::size_t hash() const;

  // Role tokens sorted, unspecified values as "unspecified".
  Json toJson() const;
  QString toString() const;

 private:
  QString m_novelWorkspaceId;
  QString m_characterId;
  std::vector<NarrativeRole> m_roles;
  NarrativeImportance m_importance;
  NarrativePov m_pov;
};

}  // namespace zelk
