// The default worldbuilding services: the bible feature's repositories and
// creation services, and the relation map and locations over the project's
// own tables.
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "features/bible/application/lore_creation_services.h"
#include "features/bible/data/bible_repositories.h"
#include "features/environment/data/environment_repository_impl.h"
#include "features/relations/application/character_relation_map_service.h"
#include "features/workspace_contract/application/explorer_create_services.h"
#include "features/worldbuilding/application/worldbuilding_services.h"
#include "project_store/persistence/project_session.h"


namespace zelk {

namespace {

// Gives back the name without surrounding white space, so "  Harbor " becomes "Harbor", and throws
// when nothing is left. Only createLocation calls it here; createFaction and createLore hand the
// name on as it came.
QString requireName(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) throw ArgumentError(QStringLiteral("must not be blank"));
  return trimmed;
}

// The reads go straight to the database, while the writes first pass the fold gate. The methods
// are coroutines that keep a bare `this`, so the object must outlive the tasks it returns.
// Arguments come by value for the same reason: the coroutine's frame then owns them across a
// suspension.
class DatabaseWorldbuildingServices final : public WorldbuildingServices {
 public:
  DatabaseWorldbuildingServices(std::shared_ptr<ProjectSession> session,
                                std::shared_ptr<ProductionAssetCreateService> productionAssets)
      : m_session(std::move(session)), m_productionAssets(std::move(productionAssets)) {}

  QCoro::Task<std::vector<FactionModel>> listFactions(QString projectId) override {
    co_return FactionRepository(database()).listForProject(projectId);
  }

  QCoro::Task<std::vector<TimelineEraModel>> listEras(QString projectId) override {
    co_return BibleTimelineRepository(database()).listEras(projectId);
  }

  QCoro::Task<std::vector<LoreEntityRef>> loadLoreCatalog(QString projectId) override {
    co_return CreateLoreEntityService::loadCatalog(database(), projectId);
  }

  QCoro::Task<std::vector<EnvironmentModel>> listLocations(QString projectId) override {
    // A local of the coroutine, so the repository stays alive in the frame while getEnvironments
    // is awaited.
    EnvironmentRepositoryImpl repository(database(), projectId);
    co_return co_await repository.getEnvironments();
  }

  QCoro::Task<std::vector<CharacterRelationMapEntry>> relationMap(QString projectId) override {
    co_return CharacterRelationMapService::mapForProject(database(), projectId);
  }

  // Each write waits for the fold as a coroutine, then runs with its name
  // check at once.
  QCoro::Task<FactionModel> createFaction(QString name, QString projectId) override {
    // The pass needs a name: as a local it lives until the body ends, past the write below, where
    // an unnamed temporary would be gone after this statement.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(database());
    co_return CreateFactionService::create(database(), name, projectId);
  }

  QCoro::Task<void> saveEra(TimelineEraModel era) override {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(database());
    writeEra(era);
  }

  QCoro::Task<void> saveEras(std::vector<TimelineEraModel> eras) override {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(database());
    // The rows go through writeEra, not saveEra, which is a coroutine and would wait at the gate
    // again inside the transaction. `eras` lives in this coroutine's frame, so the reference to it
    // holds.
    database().transaction([this, &eras] {
      for (const TimelineEraModel& era : eras) writeEra(era);
    });
  }

  QCoro::Task<LoreEntityRef> createLore(QString name, QString projectId) override {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(database());
    co_return CreateLoreEntityService(SystemClock::instance()).create(database(), name, projectId);
  }

  QCoro::Task<QString> createLocation(QString name, QString projectId) override {
    // Checked ahead of the gate, so a blank name fails without waiting. The error is thrown inside
    // the coroutine and reaches the caller when the task is awaited.
    const QString trimmed = requireName(name);
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(database());
    // A location is an environment asset, made as the explorer makes one.
    co_return m_productionAssets->createEnvironment(database(), m_session->package(), trimmed, projectId);
  }

 private:
  ProjectDatabase& database() const { return m_session->database(); }

  // Does the plain write for saveEra and saveEras; both have passed the gate before they call it.
  void writeEra(const TimelineEraModel& era) { BibleTimelineRepository(database()).saveEra(era); }

  std::shared_ptr<ProjectSession> m_session;
  // Not null: databaseWorldbuildingServices fills in a default before it constructs the object,
  // and createLocation relies on that.
  std::shared_ptr<ProductionAssetCreateService> m_productionAssets;
};

}  // namespace

std::shared_ptr<WorldbuildingServices> databaseWorldbuildingServices(
    std::shared_ptr<ProjectSession> session, std::shared_ptr<ProductionAssetCreateService> productionAssets) {
  if (!productionAssets) productionAssets = productionAssetCreateService(SystemClock::instance());
  return std::make_shared<DatabaseWorldbuildingServices>(std::move(session), std::move(productionAssets));
}

// Looks up the creation service once, when the factory is made, and captures it by value. Every
// services object from one factory shares it; if it is null, databaseWorldbuildingServices puts
// its default in place.
WorldbuildingServicesFactory defaultWorldbuildingServicesFactory(Ref ref) {
  std::shared_ptr<ProductionAssetCreateService> productionAssets =
      ref.watch(explorerCreateServicesProvider).productionAssets;
  return [productionAssets](std::shared_ptr<ProjectSession> session) {
    return databaseWorldbuildingServices(std::move(session), productionAssets);
  };
}

}  // namespace zelk
