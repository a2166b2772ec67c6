#include "features/narrative/data/narrative_assignment_repository.h"

#include "core/errors.h"
#include "database/project/project_database.h"
#include "database/project/tables/character_narrative_assignments.h"

namespace zelk {

using Table = db::CharacterSupportRelationshipsTable;

namespace {

template <typename E>
E requireToken(const std::optional<E>& value, const char* column, const QString& token) {
  if (!value) {
    throw FormatException(QStringLiteral("Unknown support %1: %2").arg(QLatin1String(column), token));
  }
  return *value;
}

}  // namespace

std::vector<SupportRelationship> NarrativeAssignmentRepository::listSupports(const QString& sourceCharacterId) {
  const std::vector<db::CharacterSupportRelationship> rows = m_database.characterSupportRelationships().select(
      {.where = Table::projectId.equals(m_projectId) && Table::sourceCharacterId.equals(sourceCharacterId),
       .orderBy = {Table::storyNovelWorkspaceId.asc(), Table::supportedId.asc()}});
  std::vector<SupportRelationship> supports;
  supports.reserve(rows.size());
  for (const db::CharacterSupportRelationship& row : rows) {
    supports.emplace_back(row.sourceCharacterId(), row.supportedId(), row.storyNovelWorkspaceId(),
                          requireToken(supportTypeFromToken(row.type()), "type", row.type()),
                          requireToken(supportDurationFromToken(row.duration()), "duration", row.duration()),
                          requireToken(supportStatusFromToken(row.status()), "status", row.status()),
                          row.purpose(), row.separationReason());
  }
  return supports;
}

void NarrativeAssignmentRepository::saveSupport(const SupportRelationship& relationship) {
  db::CharacterSupportRelationshipsCompanion row = db::CharacterSupportRelationshipsCompanion::insert(
      m_projectId, relationship.sourceCharacterId(), relationship.supportedId(),
      relationship.storyNovelWorkspaceId(), supportToken(relationship.type()));
  row.duration = supportToken(relationship.duration());
  row.status = supportToken(relationship.status());
  row.purpose = relationship.purpose();
  row.separationReason = relationship.separationReason();
  m_database.insertOnConflictUpdate(row);
}

void NarrativeAssignmentRepository::replaceSupport(const SupportRelationship& previous,
                                                   const SupportRelationship& next) {
  m_database.transaction([&] {
    removeSupport(previous.sourceCharacterId(), previous.storyNovelWorkspaceId(), previous.supportedId());
    saveSupport(next);
  });
}

void NarrativeAssignmentRepository::removeSupport(const QString& sourceCharacterId,
                                                  const QString& storyNovelWorkspaceId, const QString& supportedId) {
  m_database.characterSupportRelationships().deleteWhere(
      Table::projectId.equals(m_projectId) && Table::sourceCharacterId.equals(sourceCharacterId) &&
      Table::storyNovelWorkspaceId.equals(storyNovelWorkspaceId) && Table::supportedId.equals(supportedId));
}

}  // namespace zelk
