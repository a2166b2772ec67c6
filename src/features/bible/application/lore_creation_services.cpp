/*
 * Collects the entities of a project that a lore link can name, and creates lore entries and
 * factions under names that are still free. Both create methods trim the name, refuse a blank one,
 * look for a holder of the name and only then write through a repository. A lore entry is checked
 * against the whole catalog, a faction against the project's factions. The methods keep no state
 * between calls, so each check reads the database as it is at that moment.
 */
#include "features/bible/application/lore_creation_services.h"

#include "core/crypto/crypto.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/tables/characters.h"
#include "database/project/tables/environments.h"
#include "database/project/tables/factions.h"
#include "database/project/tables/worldbuilding_entities.h"
#include "features/bible/data/bible_repositories.h"
#include "features/bible/domain/lore_link_syntax.h"

namespace zelk {

namespace {

// Throws before the database is touched. Callers go on with the returned text, so the name that is
// checked is also the name that is stored: "  Ash " is looked up and saved as "Ash".
QString requireName(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) throw ArgumentError(QStringLiteral("must not be blank"));
  return trimmed;
}

}  // namespace

// The order of the blocks matters to a LoreCatalogIndex built from this list: of several equal
// names the earliest wins there, so a character comes before a faction of the same name.
std::vector<LoreEntityRef> CreateLoreEntityService::loadCatalog(ProjectDatabase& database, const QString& projectId) {
  std::vector<LoreEntityRef> entries;
  for (const db::Character& c :
       database.characters().select({.where = db::CharactersTable::projectId.equals(projectId)})) {
    entries.push_back({c.assetId(), c.displayName(), QStringLiteral("character"), c.biography().trimmed()});
  }
  for (const db::Environment& e :
       database.environments().select({.where = db::EnvironmentsTable::projectId.equals(projectId)})) {
    entries.push_back({e.assetId(), e.name(), QStringLiteral("environment"), e.description().trimmed()});
  }
  for (const db::Faction& f : database.factions().select({.where = db::FactionsTable::projectId.equals(projectId)})) {
    // A faction's summary is its ideology, not its description.
    entries.push_back({f.assetId(), f.name(), QStringLiteral("faction"), f.ideology().trimmed()});
  }
  for (const db::Specy& s : database.species().select({.where = db::SpeciesTable::projectId.equals(projectId)})) {
    entries.push_back({s.assetId(), s.name(), QStringLiteral("species"), s.description().trimmed()});
  }
  for (const db::Technology& t :
       database.technologies().select({.where = db::TechnologiesTable::projectId.equals(projectId)})) {
    entries.push_back({t.assetId(), t.name(), QStringLiteral("technology"), t.description().trimmed()});
  }
  for (const db::PowerSystem& p :
       database.powerSystems().select({.where = db::PowerSystemsTable::projectId.equals(projectId)})) {
    entries.push_back({p.assetId(), p.name(), QStringLiteral("powerSystem"), p.description().trimmed()});
  }
  // An entry with unreadable tags makes this listing throw, and with it the name check in
  // create().
  for (const BibleEntry& b : BibleRepository(database).listEntries(projectId)) {
    // An entry without a title has nothing a link could name, since a blank target is not parsed
    // as a link.
    if (b.title.trimmed().isEmpty()) continue;
    entries.push_back({b.id, b.title, QStringLiteral("bible:") + toText(b.type), b.content.trimmed()});
  }
  return entries;
}

std::optional<QString> CreateLoreEntityService::findExistingName(ProjectDatabase& database, const QString& projectId,
                                                                 const QString& name) {
  const std::optional<LoreEntityRef> match = LoreLinkSuggester::exactMatchOf(loadCatalog(database, projectId), name);
  if (!match) return std::nullopt;
  return match->name;
}

LoreEntityRef CreateLoreEntityService::create(ProjectDatabase& database, const QString& name,
                                              const QString& projectId) const {
  const QString trimmed = requireName(name);
  if (const std::optional<QString> existing = findExistingName(database, projectId, trimmed)) {
    throw LoreEntityExistsError(*existing);
  }
  // Read once and used for both times, so a new entry starts with createdAt equal to updatedAt.
  const DateTime now = m_clock.nowUtc();
  const QString id = uuidV4();
  BibleRepository(database).saveEntry(
      {id, projectId, BibleEntryType::lore, trimmed, QString(), CanonStatus::canon, {}, now, now});
  // The summary is empty because the entry has just been saved with empty content.
  return {id, trimmed, QStringLiteral("bible:lore"), QString()};
}

FactionModel CreateFactionService::create(ProjectDatabase& database, const QString& name, const QString& projectId,
                                          const QString& ideology) {
  const QString trimmed = requireName(name);
  FactionRepository factions(database);
  if (const std::optional<FactionModel> existing = factions.findByName(projectId, trimmed)) {
    throw StateError(QStringLiteral("Faction already exists: ") + existing->name);
  }
  // The values go by position: the empty text before the ideology is the description, the three
  // after it are status, headquarters and image path.
  const FactionModel faction{uuidV4(), projectId, trimmed, QString(), ideology, QString(), QString(), QString()};
  factions.save(faction);
  return faction;
}

}  // namespace zelk
