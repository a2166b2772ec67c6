/*
 * Turns the open project's stored narrative assignments into entries of known tokens, and tests
 * one character's entries against a filter. Loading maps stored text onto the three token lists,
 * so matching can compare strings exactly and needs no handling of missing or unknown values. The
 * caller passes the loaded entries for the whole project, and the filter picks out the character's
 * own before testing them.
 */
#include "features/explorer/application/explorer_narrative_filter.h"

#include "core/persistence/project_session.h"
#include "core/persistence/project_session_controller.h"
#include "database/project/project_database.h"
#include "database/project/tables/character_narrative_assignments.h"

#include <algorithm>

namespace zelk {

namespace {

// The comparison is case-sensitive: "major" is kept, while "Major" becomes "unspecified".
QString tokenOr(const std::optional<QString>& stored, const QStringList& known) {
  return stored && known.contains(*stored) ? *stored : QStringLiteral("unspecified");
}

// True when the value is unset; "unspecified" must hold for every
// assignment, any other value for at least one.
template <typename Field>
bool matches(const std::optional<QString>& wanted, const NarrativeAssignmentEntries& mine, Field field) {
  if (!wanted) return true;
  const auto has = [&](const NarrativeAssignmentEntry& entry) { return entry.*field == *wanted; };
  // On an empty list std::all_of is true and std::any_of false, which lets a character without
  // assignments pass here and fail below. With entries "major" and "unspecified", wanting "major"
  // passes and wanting "unspecified" fails.
  if (*wanted == QLatin1String("unspecified")) return std::all_of(mine.begin(), mine.end(), has);
  return std::any_of(mine.begin(), mine.end(), has);
}

}  // namespace

const QStringList& narrativeRoleTokens() {
  // Holds no "unspecified", unlike the other two lists: an entry without known roles has an empty
  // role list instead.
  static const QStringList tokens{QStringLiteral("protagonist"), QStringLiteral("antagonist"),
                                  QStringLiteral("supporting"), QStringLiteral("background")};
  return tokens;
}

const QStringList& narrativeImportanceTokens() {
  static const QStringList tokens{QStringLiteral("major"), QStringLiteral("supporting"), QStringLiteral("minor"),
                                  QStringLiteral("unspecified")};
  return tokens;
}

const QStringList& narrativePovTokens() {
  static const QStringList tokens{QStringLiteral("yes"), QStringLiteral("no"), QStringLiteral("unspecified")};
  return tokens;
}

bool NarrativeCharacterFilter::matchesCharacter(const NarrativeAssignmentEntries& assignments,
                                                const QString& characterId) const {
  NarrativeAssignmentEntries mine;
  for (const NarrativeAssignmentEntry& entry : assignments) {
    if (entry.characterId == characterId) mine << entry;
  }
  // Role, importance and point of view are tested separately, so different assignments may satisfy
  // them. A protagonist of major importance in one novel and a minor background figure in another
  // passes role "protagonist" with importance "minor".
  if (role && std::none_of(mine.begin(), mine.end(),
                           [&](const NarrativeAssignmentEntry& entry) { return entry.roles.contains(*role); })) {
    return false;
  }
  return matches(importance, mine, &NarrativeAssignmentEntry::importance) &&
         matches(pov, mine, &NarrativeAssignmentEntry::pov);
}

QCoro::Task<NarrativeAssignmentEntries> loadExplorerNarrativeAssignments(Ref ref) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  // Having no value and holding a null session both end in an empty list. The local shared pointer
  // keeps the session alive while its rows are read.
  const std::shared_ptr<ProjectSession> session = sessions.valueOrNull() ? *sessions.valueOrNull() : nullptr;
  if (!session) co_return NarrativeAssignmentEntries{};
  const QString projectId = session->manifest().projectId();
  NarrativeAssignmentEntries entries;
  for (const db::CharacterNarrativeAssignment& row : session->database().characterNarrativeAssignments().select(
           {.where = db::CharacterNarrativeAssignmentsTable::projectId.equals(projectId)})) {
    NarrativeAssignmentEntry entry{row.characterId(),
                                   {},
                                   tokenOr(row.importance(), narrativeImportanceTokens()),
                                   tokenOr(row.pov(), narrativePovTokens())};
    // Null roles split into one empty piece, which is no known token and is dropped. "
    // protagonist, villain,protagonist" yields just "protagonist".
    for (const QString& piece : row.roles().value_or(QString()).split(QLatin1Char(','))) {
      const QString token = piece.trimmed();
      if (narrativeRoleTokens().contains(token) && !entry.roles.contains(token)) entry.roles << token;
    }
    entries << entry;
  }
  co_return entries;
}

}  // namespace zelk
