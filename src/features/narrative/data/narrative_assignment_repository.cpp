/*
 * Maps two tables of the project database, narrative assignments and support relationships, to
 * domain objects and back. Enum values are stored as text tokens, and the roles of an assignment
 * as one comma-separated text. Reading assignments is forgiving: missing or unknown tokens become
 * unspecified or are skipped, with a debug message for the unknown ones. Each query and delete is
 * limited to the repository's project id, and each saved row carries it, so projects sharing a
 * database stay apart.
 */
#include "features/narrative/data/narrative_assignment_repository.h"

#include "core/errors.h"
#include "database/project/project_database.h"
#include "database/project/tables/character_narrative_assignments.h"

#include <QStringList>

namespace zelk {

Q_LOGGING_CATEGORY(narrativeAssignmentsLog, "zelk.narrative.assignments")

using Table = db::CharacterSupportRelationshipsTable;
using AssignmentTable = db::CharacterNarrativeAssignmentsTable;

namespace {

// Gives no value for unspecified, whatever the token, so the column does not hold a word for "not
// set". tolerantValue turns the missing value back into unspecified.
std::optional<QString> storedOrNull(const QString& token, bool unspecified) {
  return unspecified ? std::nullopt : std::optional(token);
}

// An unknown token reads as unspecified, reported once.
template <typename E>
E tolerantValue(const std::optional<QString>& stored, E (*fromWire)(const QString&), const char* typeName,
                const db::CharacterNarrativeAssignment& row) {
  // A missing value is the normal form of unspecified, so it returns early and logs nothing.
  if (!stored) return E::unspecified;
  try {
    // Only ArgumentError, the converter's answer to an unknown token, is handled; other exceptions
    // pass through to the caller.
    return fromWire(*stored);
  } catch (const ArgumentError&) {
    qCDebug(narrativeAssignmentsLog).noquote().nospace()
        << "NarrativeAssignmentRepository: unknown wire token \"" << *stored << "\" decoded as " << typeName
        << ".unspecified (novel=" << row.novelWorkspaceId() << ", character=" << row.characterId() << ")";
    return E::unspecified;
  }
}

// Turns one row into an assignment. One bad token costs only itself, so the other roles, the
// importance and the point of view are still read.
NarrativeAssignment assignmentFromRow(const db::CharacterNarrativeAssignment& row) {
  std::vector<NarrativeRole> roles;
  // A missing roles column becomes an empty string, which splits into one empty piece that is
  // skipped, giving no roles. A text such as "a, ,b" gives the tokens a and b, in that order.
  for (const QString& piece : row.roles().value_or(QString()).split(QLatin1Char(','))) {
    const QString token = piece.trimmed();
    if (token.isEmpty()) continue;
    try {
      roles.push_back(narrativeRoleFromWire(token));
    } catch (const ArgumentError&) {
      qCDebug(narrativeAssignmentsLog).noquote().nospace()
          << "NarrativeAssignmentRepository: skipping unknown role token \"" << token
          << "\" in assignment (novel=" << row.novelWorkspaceId() << ", character=" << row.characterId() << ")";
    }
  }
  return NarrativeAssignment(row.novelWorkspaceId(), row.characterId(), std::move(roles),
                             tolerantValue(row.importance(), narrativeImportanceFromWire, "narrativeimportance", row),
                             tolerantValue(row.pov(), narrativePovFromWire, "narrativepov", row));
}

}  // namespace

// Writes the whole assignment, not just changed fields. When the row already exists it is updated
// instead of added a second time.
void NarrativeAssignmentRepository::saveAssignment(const NarrativeAssignment& assignment) {
  QStringList roles;
  for (const NarrativeRole role : assignment.roles()) roles << narrativeToken(role);
  db::CharacterNarrativeAssignmentsCompanion row = db::CharacterNarrativeAssignmentsCompanion::insert(
      m_projectId, assignment.novelWorkspaceId(), assignment.characterId());
  // The tokens are joined without escaping, so no role token may contain a comma, or it would be
  // split on reading. An assignment without roles stores no value instead of an empty text.
  row.roles = roles.isEmpty() ? std::nullopt : std::optional(roles.join(QLatin1Char(',')));
  row.importance = storedOrNull(narrativeToken(assignment.importance()),
                                assignment.importance() == NarrativeImportance::unspecified);
  row.pov = storedOrNull(narrativeToken(assignment.pov()), assignment.pov() == NarrativePov::unspecified);
  m_database->insertOnConflictUpdate(row);
}

std::optional<NarrativeAssignment> NarrativeAssignmentRepository::getAssignment(const QString& characterId,
                                                                                const QString& novelWorkspaceId) {
  // Project, novel and character together pick out the one assignment; no match is an ordinary
  // result, returned as nullopt.
  const std::optional<db::CharacterNarrativeAssignment> row = m_database->characterNarrativeAssignments().selectOne(
      {.where = AssignmentTable::projectId.equals(m_projectId) &&
                AssignmentTable::novelWorkspaceId.equals(novelWorkspaceId) &&
                AssignmentTable::characterId.equals(characterId)});
  if (!row) return std::nullopt;
  return assignmentFromRow(*row);
}

// Covers all novels of the project. No sort order is requested, so a caller that needs one must
// sort, as StoryCastLoader does.
std::vector<NarrativeAssignment> NarrativeAssignmentRepository::listAssignments() {
  std::vector<NarrativeAssignment> assignments;
  m_database->selectEach<AssignmentTable>(
      {.where = AssignmentTable::projectId.equals(m_projectId)},
      [&assignments](const db::CharacterNarrativeAssignment& row) {
        // Each row is converted as it arrives, so the raw rows are not gathered in a list of their
        // own first.
        assignments.push_back(assignmentFromRow(row));
        return true;
      });
  return assignments;
}

// The character comes first here, while the insert in saveAssignment takes the novel first. Both
// are QString, so swapped arguments would compile and simply match the wrong rows or none.
void NarrativeAssignmentRepository::removeAssignment(const QString& characterId, const QString& novelWorkspaceId) {
  m_database->characterNarrativeAssignments().deleteWhere(AssignmentTable::projectId.equals(m_projectId) &&
                                                         AssignmentTable::novelWorkspaceId.equals(novelWorkspaceId) &&
                                                         AssignmentTable::characterId.equals(characterId));
}

// Clears a character out of every novel of the project, where removeAssignment touches a single
// one.
void NarrativeAssignmentRepository::deleteForCharacter(const QString& characterId) {
  m_database->characterNarrativeAssignments().deleteWhere(AssignmentTable::projectId.equals(m_projectId) &&
                                                         AssignmentTable::characterId.equals(characterId));
  // The character may be the one who supports or the one supported; matching both columns leaves
  // no relationship pointing at it from either side.
  m_database->characterSupportRelationships().deleteWhere(
      Table::projectId.equals(m_projectId) &&
      (Table::sourceCharacterId.equals(characterId) || Table::supportedId.equals(characterId)));
}

// Lists only what the given character supports, not who supports it. Sorting by novel and then by
// supported character keeps the order the same between calls.
std::vector<SupportRelationship> NarrativeAssignmentRepository::listSupports(const QString& sourceCharacterId) {
  const std::vector<db::CharacterSupportRelationship> rows = m_database->characterSupportRelationships().select(
      {.where = Table::projectId.equals(m_projectId) && Table::sourceCharacterId.equals(sourceCharacterId),
       .orderBy = {Table::storyNovelWorkspaceId.asc(), Table::supportedId.asc()}});
  std::vector<SupportRelationship> supports;
  supports.reserve(rows.size());
  for (const db::CharacterSupportRelationship& row : rows) {
    // These conversions are not wrapped in a catch as those for assignments are, so an exception
    // from one of them ends the whole listing.
    supports.emplace_back(row.sourceCharacterId(), row.supportedId(), row.storyNovelWorkspaceId(),
                          supportTypeFromWire(row.type()), supportDurationFromWire(row.duration()),
                          supportStatusFromWire(row.status()),
                          row.purpose(), row.separationReason());
  }
  return supports;
}

// The insert call takes the project, the two characters, the novel and the type; the remaining
// columns are set one by one before the row is written.
void NarrativeAssignmentRepository::saveSupport(const SupportRelationship& relationship) {
  db::CharacterSupportRelationshipsCompanion row = db::CharacterSupportRelationshipsCompanion::insert(
      m_projectId, relationship.sourceCharacterId(), relationship.supportedId(),
      relationship.storyNovelWorkspaceId(), supportToken(relationship.type()));
  row.duration = supportToken(relationship.duration());
  row.status = supportToken(relationship.status());
  row.purpose = relationship.purpose();
  row.separationReason = relationship.separationReason();
  m_database->insertOnConflictUpdate(row);
}

// Needed when an edit changes the supported character or the novel. Turning "A supports B" into "A
// supports C" with saveSupport alone would add a second row and leave the first in place.
void NarrativeAssignmentRepository::replaceSupport(const SupportRelationship& previous,
                                                   const SupportRelationship& next) {
  // The transaction ties the two steps together, so a failure while saving does not leave the old
  // relationship deleted with nothing in its place. The old row goes first; in the other order, an
  // edit that keeps the same characters and novel would delete what it had just saved.
  m_database->transaction([&] {
    removeSupport(previous.sourceCharacterId(), previous.storyNovelWorkspaceId(), previous.supportedId());
    saveSupport(next);
  });
}

// The type is not part of the match, so the relationship is found whatever its kind. The novel
// stands before the supported character here, the reverse of the insert in saveSupport.
void NarrativeAssignmentRepository::removeSupport(const QString& sourceCharacterId,
                                                  const QString& storyNovelWorkspaceId, const QString& supportedId) {
  m_database->characterSupportRelationships().deleteWhere(
      Table::projectId.equals(m_projectId) && Table::sourceCharacterId.equals(sourceCharacterId) &&
      Table::storyNovelWorkspaceId.equals(storyNovelWorkspaceId) && Table::supportedId.equals(supportedId));
}

}  // namespace zelk
