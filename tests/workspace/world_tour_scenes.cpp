// Worldbuilding: a world with factions, eras, lore, places and relations,
// shown as all boards, as the sheet of one faction and one era, as the
// relationship map, as an empty locations board, and as boards whose lists
// failed to load.
#include "core/persistence/project_session_controller.h"
#include "database/project/tables/asset_relations.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/bible_entries.h"
#include "database/project/tables/bible_timeline.h"
#include "database/project/tables/characters.h"
#include "database/project/tables/environments.h"
#include "database/project/tables/factions.h"
#include "features/workspace/application/worldbuilding_services.h"
#include "features/workspace/presentation/worldbuilding_body.h"
#include "shell/shell_tour_fixture.h"

namespace zelk::testing {
namespace {

void seedWorld(ProjectDatabase& database, const QString& projectId) {
  const DateTime when = DateTime::utcFromFields(2024, 3, 1);
  const auto asset = [&](const QString& id, const QString& name, AssetType type) {
    database.insertOnConflictUpdate(db::AssetsCompanion::insert(id, projectId, name, assetTypeName(type), when, when));
  };
  const std::pair<const char*, const char*> factions[] = {
      {"Salt Guild", "Trade binds every harbour"}, {"Ashen Choir", "What burns is made pure"},
      {"Tide Keepers", "The sea remembers"}, {"Iron Court of the Northern Reaches", "Order through steel"}};
  int n = 0;
  for (const auto& [name, ideology] : factions) {
    const QString id = QStringLiteral("world-faction-%1").arg(++n);
    asset(id, QString::fromUtf8(name), AssetType::faction);
    auto row = db::FactionsCompanion::insert(id, projectId, QString::fromUtf8(name));
    row.ideology = QString::fromUtf8(ideology);
    database.insertOnConflictUpdate(row);
  }
  const std::pair<const char*, const char*> eras[] = {{"Age of Embers", "The first fires of the valley"},
                                                      {"The Long Night", "Seven winters without a sun"},
                                                      {"Dawn Republic", ""}};
  n = 0;
  for (const auto& [name, description] : eras) {
    auto row = db::TimelineErasCompanion::insert(QStringLiteral("world-era-%1").arg(n + 1), projectId,
                                                 QString::fromUtf8(name), n);
    row.description = QString::fromUtf8(description);
    row.startLabel = std::optional<QString>(QStringLiteral("Year %1").arg(n * 300));
    row.endLabel = std::optional<QString>(QStringLiteral("Year %1").arg(n * 300 + 299));
    database.insertOnConflictUpdate(row);
    ++n;
  }
  const std::pair<const char*, const char*> people[] = {{"world-mira", "Mira Solenne"},
                                                        {"world-kael", "Kael Dunmarrow"}};
  for (const auto& [id, name] : people) {
    asset(QString::fromUtf8(id), QString::fromUtf8(name), AssetType::character);
    database.insertOnConflictUpdate(
        db::CharactersCompanion::insert(QString::fromUtf8(id), projectId, QString::fromUtf8(name)));
  }
  const std::pair<const char*, const char*> places[] = {{"Saltspire Harbor", "city"}, {"Glass Dunes", "desert"}};
  n = 0;
  for (const auto& [name, type] : places) {
    const QString id = QStringLiteral("world-place-%1").arg(++n);
    asset(id, QString::fromUtf8(name), AssetType::environment);
    auto row = db::EnvironmentsCompanion::insert(id, projectId, QString::fromUtf8(name));
    row.environmentType = QString::fromUtf8(type);
    database.insertOnConflictUpdate(row);
  }
  auto lore = db::BibleEntriesCompanion::insert(QStringLiteral("world-lore-1"), projectId, QStringLiteral("lore"),
                                                QStringLiteral("The Drowned Crown"), when, when);
  lore.content = QStringLiteral("A crown lost to the tide the night the harbour burned.");
  database.insertOnConflictUpdate(lore);
  const std::tuple<const char*, const char*, const char*> relations[] = {
      {"world-mira", "world-kael", "ally_of"}, {"world-kael", "world-faction-4", "member_of"}};
  n = 0;
  for (const auto& [source, target, type] : relations) {
    auto row = db::AssetRelationsCompanion::insert(QStringLiteral("world-relation-%1").arg(++n),
                                                   QString::fromUtf8(source), QString::fromUtf8(target),
                                                   QString::fromUtf8(type));
    row.projectId = projectId;
    database.insertOnConflictUpdate(row);
  }
}

// Services whose every call fails, as an unreadable project database does.
class UnreadableWorld final : public WorldbuildingServices {
 public:
  QCoro::Task<std::vector<FactionModel>> listFactions(QString) override { throw fail(); }
  QCoro::Task<std::vector<TimelineEraModel>> listEras(QString) override { throw fail(); }
  QCoro::Task<std::vector<LoreEntityRef>> loadLoreCatalog(QString) override { throw fail(); }
  QCoro::Task<std::vector<EnvironmentModel>> listLocations(QString) override { throw fail(); }
  QCoro::Task<std::vector<CharacterRelationMapEntry>> relationMap(QString) override { throw fail(); }
  QCoro::Task<FactionModel> createFaction(QString, QString) override { throw fail(); }
  QCoro::Task<void> saveEra(TimelineEraModel) override { throw fail(); }
  QCoro::Task<void> saveEras(std::vector<TimelineEraModel>) override { throw fail(); }
  QCoro::Task<LoreEntityRef> createLore(QString, QString) override { throw fail(); }
  QCoro::Task<QString> createLocation(QString, QString) override { throw fail(); }

 private:
  static StateError fail() { return StateError(QStringLiteral("database disk image is malformed")); }
};

struct WorldTour : ShellTour {
  std::function<QWidget*()> world(QString section, std::optional<QString> assetId, AssetType type) {
    return [this, section, assetId, type] {
      const QString id = createPackage().projectId();
      seedWorld(open(id)->database(), id);
      return new WorldbuildingBody(*container, assetId, type, section);
    };
  }

  // The boards over their own providers, whose services fail; the project
  // is closed again after the picture.
  std::function<QWidget*()> unreadableWorld() {
    return [this]() -> QWidget* {
      failing = std::make_shared<ProviderContainer>(std::vector<ProviderOverride>{
          projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
          projectSessionManagerProvider.overrideWithValue(std::make_shared<ProjectSessionManager>(setup())),
          worldbuildingServicesProvider.overrideWithValue(WorldbuildingServicesFactory(
              [](std::shared_ptr<ProjectSession>) { return std::make_shared<UnreadableWorld>(); })),
      });
      blockingWait(failing->notifier(projectSessionProvider)->openProject(createPackage().projectId()));
      return new WorldbuildingBody(*failing, std::nullopt, AssetType::faction, QStringLiteral("Overview"));
    };
  }
  std::function<void()> closeUnreadableWorld() {
    return [this] { blockingWait(failing->notifier(projectSessionProvider)->closeProject()); };
  }

  std::shared_ptr<ProviderContainer> failing;
};

std::function<bool(QWidget*)> worldShows(QString name) {
  return [name](QWidget* root) {
    auto* body = qobject_cast<WorldbuildingBody*>(root);
    return body != nullptr && !body->isLoading() && body->findChild<QWidget*>(name) != nullptr;
  };
}

std::vector<TourScene> worldScenes(WorldTour& tour) {
  return {
      {"world-boards", tour.world(QStringLiteral("Overview"), std::nullopt, AssetType::faction),
       worldShows(QStringLiteral("world-board-Relationship Map"))},
      {"world-faction-sheet",
       tour.world(QStringLiteral("Faction"), QStringLiteral("world-faction-2"), AssetType::faction),
       worldShows(QStringLiteral("faction-sheet-world-faction-2"))},
      {"world-era-sheet", tour.world(QStringLiteral("Timeline"), QStringLiteral("world-era-2"), AssetType::timeline),
       worldShows(QStringLiteral("era-sheet-world-era-2"))},
      {"world-relationships", tour.world(QStringLiteral("Relationships"), std::nullopt, AssetType::faction),
       worldShows(QStringLiteral("world-board-Relationship Map"))},
      {"world-locations-empty",
       [&tour] {
         tour.open(tour.createPackage().projectId());
         return new WorldbuildingBody(*tour.container, std::nullopt, AssetType::environment,
                                      QStringLiteral("Locations"));
       },
       worldShows(QStringLiteral("world-board-first-slot-Locations"))},
      {"world-boards-load-failed", tour.unreadableWorld(), worldShows(QStringLiteral("worldbuilding-error")),
       tour.closeUnreadableWorld()},
  };
}

const TourScenes<WorldTour> kWorld("world", worldScenes);

}  // namespace
}  // namespace zelk::testing
