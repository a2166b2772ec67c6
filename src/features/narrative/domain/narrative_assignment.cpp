/*
 * Turns the narrative enums into text tokens and back, and builds the assignment value that
 * carries them. Parsing has no table of its own: it runs the token functions over the value arrays
 * from the header and compares, so both directions stay in step. The constructor removes repeated
 * roles, and equality and hashing rely on that to treat the role list as a set. JSON output sorts
 * the roles, while toString keeps their order.
 */
#include "features/narrative/domain/narrative_assignment.h"

#include "core/errors.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// A value is found only if it is in the array and has a case in narrativeToken, so a new
// enumerator needs both. The empty token matches nothing, as each listed value has a non-empty
// name.
template <typename E, std::size_t N>
E narrativeFromWire(const std::array<E, N>& values, const QString& token, const char* argument, const char* message) {
  for (const E value : values) {
    if (narrativeToken(value) == token) return value;
  }
  // The three-argument arg fills all places in one pass, so a token that itself holds "%1" is
  // quoted as it is.
  throw ArgumentError(QStringLiteral("Invalid argument (%1): %2: \"%3\"")
                          .arg(QLatin1String(argument), QLatin1String(message), token));
}

QStringList sortedRoleTokens(const std::vector<NarrativeRole>& roles) {
  QStringList tokens;
  for (const NarrativeRole role : roles) tokens << narrativeToken(role);
  std::sort(tokens.begin(), tokens.end());
  return tokens;
}

}  // namespace

QString narrativeToken(NarrativeRole value) {
  switch (value) {
    case NarrativeRole::protagonist: return QStringLiteral("protagonist");
    case NarrativeRole::antagonist: return QStringLiteral("antagonist");
    case NarrativeRole::supporting: return QStringLiteral("supporting");
    case NarrativeRole::background: return QStringLiteral("background");
  }
  return {};
}

QString narrativeToken(NarrativeImportance value) {
  switch (value) {
    case NarrativeImportance::major: return QStringLiteral("major");
    case NarrativeImportance::supporting: return QStringLiteral("supporting");
    case NarrativeImportance::minor: return QStringLiteral("minor");
    case NarrativeImportance::unspecified: return QStringLiteral("unspecified");
  }
  return {};
}

QString narrativeToken(NarrativePov value) {
  switch (value) {
    case NarrativePov::yes: return QStringLiteral("yes");
    case NarrativePov::no: return QStringLiteral("no");
    case NarrativePov::unspecified: return QStringLiteral("unspecified");
  }
  return {};
}

NarrativeRole narrativeRoleFromWire(const QString& token) {
  return narrativeFromWire(kAllNarrativeRoles, token, "roles", "Unknown narrative role");
}

NarrativeImportance narrativeImportanceFromWire(const QString& token) {
  return narrativeFromWire(kAllNarrativeImportances, token, "importance", "Unknown importance");
}

NarrativePov narrativePovFromWire(const QString& token) {
  return narrativeFromWire(kAllNarrativePovs, token, "pov", "Unknown POV value");
}

NarrativeAssignment::NarrativeAssignment(QString novelWorkspaceId, QString characterId,
                                         std::vector<NarrativeRole> roles, NarrativeImportance importance,
                                         NarrativePov pov)
    : m_novelWorkspaceId(std::move(novelWorkspaceId)),
      m_characterId(std::move(characterId)),
      m_importance(importance),
      m_pov(pov) {
  // The checks read the members because the parameters were moved from above.
  requireNotBlank(m_novelWorkspaceId, "novelWorkspaceId");
  requireNotBlank(m_characterId, "characterId");
  for (const NarrativeRole role : roles) {
    // hasRole looks at what has been kept so far: supporting, protagonist, supporting ends as
    // supporting, protagonist.
    if (!hasRole(role)) m_roles.push_back(role);
  }
}

bool NarrativeAssignment::hasRole(NarrativeRole role) const {
  return std::find(m_roles.begin(), m_roles.end(), role) != m_roles.end();
}

bool NarrativeAssignment::operator==(const NarrativeAssignment& other) const {
  if (m_novelWorkspaceId != other.m_novelWorkspaceId || m_characterId != other.m_characterId ||
      m_importance != other.m_importance || m_pov != other.m_pov || m_roles.size() != other.m_roles.size()) {
    return false;
  }
  // With equal sizes and no repeats on either side, finding each role of one in the other is
  // enough for equal sets.
  return std::all_of(m_roles.begin(), m_roles.end(), [&](NarrativeRole role) { return other.hasRole(role); });
}

std::size_t NarrativeAssignment::hash() const {
  std::size_t roles = 0;
  // Each role adds its own bit and occurs once, so order has no effect: protagonist (1) and
  // supporting (4) give 5 either way, which keeps the hash in line with equality.
  for (const NarrativeRole role : m_roles) roles += std::size_t{1} << static_cast<int>(role);
  return qHashMulti(0, m_novelWorkspaceId, m_characterId, roles, static_cast<int>(m_importance),
                    static_cast<int>(m_pov));
}

Json NarrativeAssignment::toJson() const {
  Json roles = Json::array();
  // Sorting makes equal assignments give the same array whatever order their roles were added in.
  for (const QString& token : sortedRoleTokens(m_roles)) roles.push_back(toStd(token));
  Json json = Json::object();
  json["novel_workspace_id"] = toStd(m_novelWorkspaceId);
  json["character_id"] = toStd(m_characterId);
  json["roles"] = std::move(roles);
  json["importance"] = toStd(narrativeToken(m_importance));
  json["pov"] = toStd(narrativeToken(m_pov));
  return json;
}

QString NarrativeAssignment::toString() const {
  QStringList roles;
  for (const NarrativeRole role : m_roles) roles << narrativeToken(role);
  return QStringLiteral("NarrativeAssignment(novel: %1, character: %2, roles: {%3}, importance: %4, pov: %5)")
      .arg(m_novelWorkspaceId, m_characterId, roles.join(QStringLiteral(", ")), narrativeToken(m_importance),
           narrativeToken(m_pov));
}

}  // namespace zelk
