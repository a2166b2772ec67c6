// The default worldbuilding services over the open project's own tables.
#include "core/crypto/crypto.h"
#include "core/persistence/project_session.h"
#include "core/platform/file_system.h"
#include "core/time/clock.h"
#include "database/project/daos/relation_dao.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/bible_entries.h"
#include "database/project/tables/bible_timeline.h"
#include "database/project/tables/characters.h"
#include "database/project/tables/environments.h"
#include "database/project/tables/factions.h"
#include "database/project/tables/worldbuilding_entities.h"
#include "features/environment/data/environment_repository_impl.h"
#include "features/explorer/application/explorer_create_services.h"
#include "features/workspace/application/worldbuilding_services.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace zelk {

namespace {

// The relation kinds as stored; anything else reads as related_to.
const QSet<QString>& relationTypeNames() {
  // Matching is exact and case-sensitive, so a stored "Uses" would read as related_to too.
  static const QSet<QString> names{
      QStringLiteral("uses"),         QStringLiteral("wears"),        QStringLiteral("owns"),
      QStringLiteral("companion_of"), QStringLiteral("pilots"),       QStringLiteral("carries"),
      QStringLiteral("equipped_with"), QStringLiteral("appears_in"),  QStringLiteral("located_in"),
      QStringLiteral("takes_place_in"), QStringLiteral("created_by"), QStringLiteral("member_of"),
      QStringLiteral("enemy_of"),     QStringLiteral("ally_of"),      QStringLiteral("related_to")};
  return names;
}

// The key for comparing lore names: ends trimmed, lowercased, and each inner run of whitespace
// squeezed to one space, so " The  Old War" becomes "the old war".
QString foldedName(const QString& name) {
  static const QRegularExpression runs(QStringLiteral("\\s+"));
  return name.trimmed().toLower().replace(runs, QStringLiteral(" "));
}

// The create methods call this first, so a blank name throws before any query or insert. They go
// on with the trimmed text, not the text as typed.
QString requireName(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) throw ArgumentError(QStringLiteral("must not be blank"));
  return trimmed;
}

// Only listLocations awaits another task. The other coroutines have no suspension point in their
// own body, so a check and the insert after it run without a break between them.
class DatabaseWorldbuildingServices final : public WorldbuildingServices {
 public:
  DatabaseWorldbuildingServices(std::shared_ptr<ProjectSession> session,
                                std::shared_ptr<ProductionAssetCreateService> productionAssets)
      : m_session(std::move(session)), m_productionAssets(std::move(productionAssets)) {}

  QCoro::Task<std::vector<FactionModel>> listFactions(QString projectId) override {
    std::vector<FactionModel> factions;
    for (const db::Faction& f : database().factions().select(
             {.where = db::FactionsTable::projectId.equals(projectId), .orderBy = {db::FactionsTable::name.asc()}})) {
      factions.push_back({f.assetId(), f.projectId(), f.name(), f.ideology()});
    }
    co_return factions;
  }

  // Eras come in their stored order. The query has no second sort key, so eras with equal indexes
  // have no promised order among themselves.
  QCoro::Task<std::vector<TimelineEraModel>> listEras(QString projectId) override {
    std::vector<TimelineEraModel> eras;
    for (const db::TimelineEra& e : database().timelineEras().select(
             {.where = db::TimelineErasTable::projectId.equals(projectId),
              .orderBy = {db::TimelineErasTable::orderIndex.asc()}})) {
      // The values are passed by position, so they must keep the order in which TimelineEraModel
      // takes them.
      eras.push_back({e.id(), e.projectId(), e.name(), e.description(), e.orderIndex(), e.startLabel(), e.endLabel(),
                      e.imagePath()});
    }
    co_return eras;
  }

  // This is the same list that createLore searches for name clashes.
  QCoro::Task<std::vector<LoreEntityRef>> loadLoreCatalog(QString projectId) override {
    co_return catalog(projectId);
  }

  QCoro::Task<std::vector<EnvironmentModel>> listLocations(QString projectId) override {
    // A local of the coroutine frame, so the repository lives until the awaited read has finished.
    EnvironmentRepositoryImpl repository(database(), projectId);
    co_return co_await repository.getEnvironments();
  }

  // Joins relations to characters in memory: first a map from asset id to display name, then one
  // pass over the project's relations.
  QCoro::Task<std::vector<CharacterRelationMapEntry>> relationMap(QString projectId) override {
    QHash<QString, QString> characterNames;
    for (const db::Character& c :
         database().characters().select({.where = db::CharactersTable::projectId.equals(projectId)})) {
      characterNames.insert(c.assetId(), c.displayName());
    }
    std::vector<CharacterRelationMapEntry> entries;
    for (const db::AssetRelationRow& r : RelationDao(database()).getProjectRelations(projectId)) {
      const bool source = characterNames.contains(r.sourceAssetId());
      const bool target = characterNames.contains(r.targetAssetId());
      // One character end is enough to keep a relation; one between two other assets has no place
      // on this map.
      if (!source && !target) continue;
      // For example, "uses" stays as it is, while an unlisted "rival_of" is handed out as
      // "related_to". The stored row is not changed.
      const QString type =
          relationTypeNames().contains(r.relationType()) ? r.relationType() : QStringLiteral("related_to");
      // An end that is not a character falls back to its asset id, so a character who uses a prop
      // gives a name on one side and an id on the other.
      entries.push_back({r.id(), characterNames.value(r.sourceAssetId(), r.sourceAssetId()),
                         characterNames.value(r.targetAssetId(), r.targetAssetId()), type});
    }
    co_return entries;
  }

  // Both refusals, ArgumentError for a blank name and StateError for a taken one, come before the
  // insert, so a refused name leaves no row behind.
  QCoro::Task<FactionModel> createFaction(QString name, QString projectId) override {
    const QString trimmed = requireName(name);
    for (const db::Faction& f :
         database().factions().select({.where = db::FactionsTable::projectId.equals(projectId)})) {
      // Case and outer spaces are ignored but inner spacing counts, unlike in foldedName: "Red
      // Hand" clashes with "red hand", but not with the same words two spaces apart.
      if (f.name().trimmed().compare(trimmed, Qt::CaseInsensitive) == 0) {
        throw StateError(QStringLiteral("Faction already exists: ") + trimmed);
      }
    }
    db::FactionsCompanion row = db::FactionsCompanion::insert(uuidV4(), projectId, trimmed);
    row.description = QString();
    row.ideology = QString();
    row.status = QString();
    row.headquarters = QString();
    row.imagePath = QString();
    database().insert(row);
    // The new id exists only inside the companion, so it is read back from there.
    co_return FactionModel{row.assetId.value(), projectId, trimmed, QString()};
  }

  QCoro::Task<void> saveEra(TimelineEraModel era) override {
    writeEra(era);
    co_return;
  }

  QCoro::Task<void> saveEras(std::vector<TimelineEraModel> eras) override {
    // One transaction for the whole list, so a reorder that fails partway does not leave some eras
    // with new indexes and others with old ones.
    database().transaction([this, &eras] {
      for (const TimelineEraModel& era : eras) writeEra(era);
    });
    co_return;
  }

  // Adds a bible entry of type lore. The name must be new across the whole catalog, so a character
  // or faction with the same folded name blocks it as well.
  QCoro::Task<LoreEntityRef> createLore(QString name, QString projectId) override {
    const QString trimmed = requireName(name);
    const QString folded = foldedName(trimmed);
    for (const LoreEntityRef& entry : catalog(projectId)) {
      // The error carries the existing entry's spelling, not the one just typed.
      if (foldedName(entry.name) == folded) throw LoreEntityExistsError(entry.name);
    }
    // One clock reading fills both time arguments, so they are equal on a new entry.
    const DateTime now = SystemClock::instance().nowUtc();
    const QString id = uuidV4();
    database().insert(db::BibleEntriesCompanion::insert(id, projectId, QStringLiteral("lore"), trimmed, now, now));
    // The kind must match what catalog() builds for this row: "bible:" followed by the stored
    // type.
    co_return LoreEntityRef{id, trimmed, QStringLiteral("bible:lore"), QString()};
  }

  QCoro::Task<QString> createLocation(QString name, QString projectId) override {
    const QString trimmed = requireName(name);
    // A location is an environment asset, made as the explorer makes one.
    const QString id = m_productionAssets->createEnvironment(database(), m_session->package(), trimmed, projectId);
    co_return id;
  }

 private:
  // Borrowed from the session, so the reference must not be kept longer than the session is.
  ProjectDatabase& database() const { return m_session->database(); }

  void writeEra(const TimelineEraModel& era) {
    db::TimelineErasCompanion row = db::TimelineErasCompanion::insert(era.id, era.projectId, era.name, era.orderIndex);
    // These columns are assigned on every write, so updating an existing era replaces their old
    // values as well.
    row.description = era.description;
    row.startLabel = era.startLabel;
    row.endLabel = era.endLabel;
    row.imagePath = era.imagePath;
    database().insertOnConflictUpdate(row);
  }

  // Reads seven tables into one flat list, grouped by kind in the order queried. Nothing is sorted
  // or merged, so two assets with the same name both appear.
  std::vector<LoreEntityRef> catalog(const QString& projectId) {
    ProjectDatabase& db = database();
    std::vector<LoreEntityRef> entries;
    for (const db::Character& c : db.characters().select({.where = db::CharactersTable::projectId.equals(projectId)})) {
      entries.push_back({c.assetId(), c.displayName(), QStringLiteral("character"), c.biography()});
    }
    for (const db::Environment& e :
         db.environments().select({.where = db::EnvironmentsTable::projectId.equals(projectId)})) {
      entries.push_back({e.assetId(), e.name(), QStringLiteral("environment"), e.description()});
    }
    for (const db::Faction& f : db.factions().select({.where = db::FactionsTable::projectId.equals(projectId)})) {
      entries.push_back({f.assetId(), f.name(), QStringLiteral("faction"), f.description()});
    }
    for (const db::Specy& s : db.species().select({.where = db::SpeciesTable::projectId.equals(projectId)})) {
      entries.push_back({s.assetId(), s.name(), QStringLiteral("species"), s.description()});
    }
    for (const db::Technology& t :
         db.technologies().select({.where = db::TechnologiesTable::projectId.equals(projectId)})) {
      entries.push_back({t.assetId(), t.name(), QStringLiteral("technology"), t.description()});
    }
    for (const db::PowerSystem& p :
         db.powerSystems().select({.where = db::PowerSystemsTable::projectId.equals(projectId)})) {
      entries.push_back({p.assetId(), p.name(), QStringLiteral("powerSystem"), p.description()});
    }
    for (const db::BibleEntryRow& b :
         db.bibleEntries().select({.where = db::BibleEntriesTable::projectId.equals(projectId)})) {
      // An entry with a blank title has no name to show or compare, so createLore does not see it
      // either.
      if (b.title().trimmed().isEmpty()) continue;
      // The prefix keeps bible types apart from asset kinds: an entry of type "faction" reads
      // "bible:faction", a faction asset plain "faction".
      entries.push_back({b.id(), b.title(), QStringLiteral("bible:") + b.type(), b.content()});
    }
    return entries;
  }

  // Keeps the session object alive for as long as the service that reaches its database through
  // it.
  std::shared_ptr<ProjectSession> m_session;
  std::shared_ptr<ProductionAssetCreateService> m_productionAssets;
};

}  // namespace

// The session must not be null, since the methods go through it without a check. A null asset
// service is allowed and is replaced by one on the system clock.
std::shared_ptr<WorldbuildingServices> databaseWorldbuildingServices(
    std::shared_ptr<ProjectSession> session, std::shared_ptr<ProductionAssetCreateService> productionAssets) {
  if (!productionAssets) productionAssets = productionAssetCreateService(SystemClock::instance());
  return std::make_shared<DatabaseWorldbuildingServices>(std::move(session), std::move(productionAssets));
}

// Watches the create services, so a change to them leads to a new factory; one handed out earlier
// keeps the service it captured.
WorldbuildingServicesFactory defaultWorldbuildingServicesFactory(Ref ref) {
  std::shared_ptr<ProductionAssetCreateService> productionAssets =
      ref.watch(explorerCreateServicesProvider).productionAssets;
  // Captured by value, so the factory can be called after this function has returned, and the
  // services it makes share one asset service.
  return [productionAssets](std::shared_ptr<ProjectSession> session) {
    return databaseWorldbuildingServices(std::move(session), productionAssets);
  };
}

}  // namespace zelk
