/*
 * Reads, inserts and deletes links, translating between table rows and domain objects. Both list
 * methods run a select and pass the result through fromRows and fromRow, so a stored link meets
 * the same constructor checks as a new one. Writing turns the mode into its token, and
 * modeFromValue turns it back.
 */
#include "features/novel_workspaces/data/novel_character_link_repository.h"

#include "core/errors.h"
#include "database/project/project_database.h"
#include "database/project/tables/novel_character_links.h"

namespace zelk {

using LinkTable = db::NovelCharacterLinksTable;

namespace {

// Compares with linkModeToken, so reading and writing share one spelling. The match is exact:
// "Fork" would throw. A mode added to the enum must join this list too, or its rows cannot be
// read.
LinkMode modeFromValue(const QString& value) {
  for (const LinkMode mode : {LinkMode::reference, LinkMode::snapshot, LinkMode::fork}) {
    if (linkModeToken(mode) == value) return mode;
  }
  throw StateError(QStringLiteral("Unsupported persisted link mode: ") + value);
}

// The constructor's first four parameters are all QString ids, so a swapped pair would compile
// unnoticed.
NovelCharacterLink fromRow(const db::NovelCharacterLinkRow& row) {
  return NovelCharacterLink(row.linkId(), row.novelWorkspaceId(), row.characterWorkspaceId(), row.characterId(),
                            modeFromValue(row.linkMode()), row.role(), row.visibility(), row.createdAt().toUtc(),
                            row.updatedAt().toUtc());
}

std::vector<NovelCharacterLink> fromRows(const std::vector<db::NovelCharacterLinkRow>& rows) {
  std::vector<NovelCharacterLink> links;
  links.reserve(rows.size());
  for (const db::NovelCharacterLinkRow& row : rows) links.push_back(fromRow(row));
  return links;
}

}  // namespace

std::vector<NovelCharacterLink> NovelCharacterLinkRepository::listForNovel(const QString& novelWorkspaceId) const {
  return fromRows(m_database->novelCharacterLinks().select(
      {.where = LinkTable::projectId.equals(m_projectId) && LinkTable::novelWorkspaceId.equals(novelWorkspaceId),
       .orderBy = {LinkTable::createdAt.asc()}}));
}

std::vector<NovelCharacterLink> NovelCharacterLinkRepository::listForCharacter(
    const QString& characterWorkspaceId) const {
  return fromRows(m_database->novelCharacterLinks().select(
      {.where = LinkTable::projectId.equals(m_projectId) && LinkTable::characterWorkspaceId.equals(characterWorkspaceId),
       .orderBy = {LinkTable::createdAt.asc()}}));
}

NovelCharacterLink NovelCharacterLinkRepository::create(const NovelCharacterLink& link) {
  // A link carries no project id; the repository's own is written, which lets the filtered lists
  // find the row.
  m_database->insert(db::NovelCharacterLinksCompanion::insert(
      link.linkId(), m_projectId, link.novelWorkspaceId(), link.characterWorkspaceId(), link.characterId(),
      linkModeToken(link.linkMode()), link.role(), link.visibility(), link.createdAt(), link.updatedAt()));
  return link;
}

// An id that belongs to another project matches nothing and gives false.
bool NovelCharacterLinkRepository::unlink(const QString& linkId) {
  return m_database->novelCharacterLinks().deleteWhere(LinkTable::projectId.equals(m_projectId) &&
                                                      LinkTable::linkId.equals(linkId)) == 1;
}

}  // namespace zelk
