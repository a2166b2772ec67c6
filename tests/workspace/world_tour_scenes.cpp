// Worldbuilding: a world with factions, eras, lore, places and relations,
// shown as all boards, as the posters of one faction, one era and one lore
// entry (with texts and pictures), as the relationship map, as an empty
// locations board, and as boards whose lists failed to load.
#include "database/project/tables/asset_relations.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/bible_entries.h"
#include "database/project/tables/bible_timeline.h"
#include "database/project/tables/characters.h"
#include "database/project/tables/environments.h"
#include "database/project/tables/factions.h"
#include "features/bible/application/bible_image_importer.h"
#include "features/bible/presentation/world_poster_image_slot.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/worldbuilding/application/world_board_memory.h"
#include "features/worldbuilding/application/worldbuilding_services.h"
#include "features/worldbuilding/presentation/worldbuilding_body.h"
#include "project_store/persistence/project_session_controller.h"
#include "shell/shell_tour_fixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace zelk::testing {
namespace {

// Writes rows for each board straight into the database. The ids are fixed because dressWorld,
// loreWorld and the scene list refer to them: world-faction-2, for example, is the Ashen Choir.
// Changing the order of a table here changes which entry those places mean.
void seedWorld(ProjectDatabase& database, const QString& projectId) {
  // A fixed date keeps the seeded rows the same on each run.
  const DateTime when = DateTime::utcFromFields(2024, 3, 1);
  // Factions, characters and places need two rows under one id: this general asset row, and then
  // the row in their own table. Eras and lore entries get only their own row.
  const auto asset = [&](const QString& id, const QString& name, AssetType type) {
    database.insertOnConflictUpdate(db::AssetsCompanion::insert(id, projectId, name, assetTypeName(type), when, when));
  };
  const std::pair<const char*, const char*> factions[] = {
      {"Salt Guild", "Trade binds every harbour"}, {"Ashen Choir", "What burns is made pure"},
      {"Tide Keepers", "The sea remembers"}, {"Iron Court of the Northern Reaches", "Order through steel"}};
  int n = 0;
  for (const auto& [name, ideology] : factions) {
    // The counter is raised before use, so the ids run from world-faction-1 to world-faction-4 in
    // table order.
    const QString id = QStringLiteral("world-faction-%1").arg(++n);
    asset(id, QString::fromUtf8(name), AssetType::faction);
    auto row = db::FactionsCompanion::insert(id, projectId, QString::fromUtf8(name));
    row.ideology = QString::fromUtf8(ideology);
    database.insertOnConflictUpdate(row);
  }
  // The last era has an empty description, so the boards also show an era without text.
  const std::pair<const char*, const char*> eras[] = {{"Age of Embers", "The first fires of the valley"},
                                                      {"The Long Night", "Seven winters without a sun"},
                                                      {"Dawn Republic", ""}};
  n = 0;
  for (const auto& [name, description] : eras) {
    // Here the counter starts at 0 and is raised at the end of the loop: the id uses n + 1 while
    // the last argument takes n itself.
    auto row = db::TimelineErasCompanion::insert(QStringLiteral("world-era-%1").arg(n + 1), projectId,
                                                 QString::fromUtf8(name), n);
    row.description = QString::fromUtf8(description);
    // Each era spans 300 years without a gap: n = 1 gives Year 300 to Year 599, the range
    // dressWorld repeats on the poster of world-era-2.
    row.startLabel = std::optional<QString>(QStringLiteral("Year %1").arg(n * 300));
    row.endLabel = std::optional<QString>(QStringLiteral("Year %1").arg(n * 300 + 299));
    database.insertOnConflictUpdate(row);
    ++n;
  }
  // The ids are spelled out because the relations below name these two people directly.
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
  // loreWorld repeats this id, title and content by hand, so a change here has to be made there
  // too.
  auto lore = db::BibleEntriesCompanion::insert(QStringLiteral("world-lore-1"), projectId, QStringLiteral("lore"),
                                                QStringLiteral("The Drowned Crown"), when, when);
  lore.content = QStringLiteral("A crown lost to the tide the night the harbour burned.");
  database.insertOnConflictUpdate(lore);
  // One relation joins two characters and the other a character to a faction, so the map has both
  // kinds. The target world-faction-4 is the fourth entry of the faction table above.
  const std::tuple<const char*, const char*, const char*> relations[] = {
      {"world-mira", "world-kael", "ally_of"}, {"world-kael", "world-faction-4", "member_of"}};
  n = 0;
  for (const auto& [source, target, type] : relations) {
    auto row = db::AssetRelationsCompanion::insert(QStringLiteral("world-relation-%1").arg(++n),
                                                   QString::fromUtf8(source), QString::fromUtf8(target),
                                                   QString::fromUtf8(type));
    // The project is not among the arguments of insert, so it is set on the row separately.
    row.projectId = projectId;
    database.insertOnConflictUpdate(row);
  }
}

// A landscape in the hue `hue`, drawn here.
QString drawWorldPicture(const QString& path, int hue, QSize size = {480, 320}) {
  // Kept as doubles so that the fractions below are not cut to whole pixels.
  const double w = size.width();
  const double h = size.height();
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, h);
  // A hue has to stay below 360, and the caller's keeps growing: its fifth picture asks for 385,
  // which wraps to 25.
  sky.setColorAt(0, QColor::fromHsv(hue % 360, 120, 90));
  sky.setColorAt(1, QColor::fromHsv((hue + 30) % 360, 160, 200));
  painter.fillRect(image.rect(), sky);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromHsv((hue + 180) % 360, 90, 60));
  // The centre lies below the lower edge, so only the top of the ellipse shows, as a hill. At a
  // height of 320 the centre is at 400 and the radius 192, which puts the hilltop at 208.
  painter.drawEllipse(QPointF(w / 2, h * 1.25), w * 0.67, h * 0.6);
  painter.setBrush(QColor(255, 236, 190));
  // Both radii come from the height, so the disc stays round in the wide strip as well.
  painter.drawEllipse(QPointF(w * 0.73, h / 4), h / 9, h / 9);
  // Ends painting before the image is written, as the painter would otherwise still be active on
  // it.
  painter.end();
  image.save(path);
  return path;
}

// Poster texts and pictures of one faction, one era and the lore entry, and
// the faction's banner and the era's picture in their rows.
void dressWorld(ProviderContainer& container, const std::shared_ptr<ProjectSession>& session) {
  const QString folder = session->package().cacheDirectory() + QStringLiteral("/tour-pictures");
  // QImage::save does not create folders, so the folder has to exist before the first picture is
  // drawn.
  QDir().mkpath(folder);
  int hue = 200;
  const auto picture = [&](const QString& name) {
    // Each picture moves the hue on by 37, so pictures next to each other on a poster are easy to
    // tell apart.
    hue += 37;
    // The lore's header is a wide strip.
    const QSize size = name == QStringLiteral("header.1") ? QSize(1500, 160) : QSize(480, 320);
    // The file is named after the slot alone, so a slot name used for two entries would write over
    // the first one's file.
    return drawWorldPicture(folder + QLatin1Char('/') + name + QStringLiteral(".png"), hue, size);
  };
  const std::shared_ptr<AssetPosterStore> store = container.read(assetPosterStoreProvider);
  // Fills one poster: first its texts, then a freshly drawn picture for each named slot. Each
  // write is waited for before the next begins, so everything is stored when this returns.
  const auto dress = [&](const QString& id, std::initializer_list<std::pair<const char*, const char*>> fields,
                         std::initializer_list<const char*> slots) {
    for (const auto& [key, text] : fields) {
      blockingWait(store->setField(id, QString::fromUtf8(key), QString::fromUtf8(text)));
    }
    for (const char* slot : slots) {
      blockingWait(store->importImage(id, QString::fromUtf8(slot), picture(QString::fromUtf8(slot))));
    }
  };
  // The second member has a name and notes but no picture, so the sheet shows a filled and an
  // unfilled picture place together.
  dress(QStringLiteral("world-faction-2"),
        {{"subtitle", "Fire-priests of the glass dunes"}, {"fact.type", "Religious order"},
         {"fact.ideology", "Purity by flame"}, {"fact.territory", "Glass Dunes"}, {"fact.status", "Rising"},
         {"ideology", "What burns is made pure. They want the old harbour cleansed and fear the tide."},
         {"palette.1.hex", "#C2410C"}, {"palette.2.hex", "#1C1917"}, {"palette.3.hex", "#FBBF24"},
         {"palette.4.hex", "#78716C"}, {"member.1.name", "Mother Ysolde"},
         {"member.1.notes", "High cantor; loyal to the flame, wants the crown."}, {"member.2.name", "Brother Cael"},
         {"member.2.notes", "Keeper of the kilns."}},
        {"emblem", "rank.1", "territory.1", "heraldry.1", "member.1"});
  // The events are filled unevenly on purpose of variety: the first has no kind, the third and
  // fourth have no date or text. The second figure has a picture but no caption.
  dress(QStringLiteral("world-era-2"),
        {{"range", "Year 300 – Year 599"}, {"fact.duration", "Seven winters"}, {"fact.themes", "Hunger, faith"},
         {"fact.factions", "Ashen Choir, Tide Keepers"}, {"fact.outcome", "The sun returns"},
         {"event.1.title", "The sun fails"}, {"event.1.date", "Year 300"}, {"event.1.text", "Ash covers the sky."},
         {"event.2.kind", "conflict"}, {"event.2.title", "Granary riots"}, {"event.2.date", "Year 302"},
         {"event.3.kind", "discovery"}, {"event.3.title", "Glass fire"}, {"event.4.kind", "turning"},
         {"event.4.title", "The first dawn"}, {"figure.1.caption", "Mother Ysolde"}},
        {"figure.1", "figure.2"});
  // Pictures go to related.1 and related.4 with nothing between them, and only the first has a
  // caption, so the sheet also shows gaps in a row.
  dress(QStringLiteral("world-lore-1"),
        {{"subtitle", "Harbour legend"}, {"fact.author", "Tide Keepers"}, {"fact.era", "The Long Night"},
         {"fact.status", "Disputed"}, {"truth", "Legend"}, {"ref.1", "Harbour ledger"}, {"ref.2", "Choir hymn IV"},
         {"text.2", "Forged from the first salt of the bay."}, {"text.3", "It sings when the tide turns."},
         {"tag.1", "crown"}, {"tag.2", "tide"}, {"tag.3", "relic"}, {"related.1.caption", "Mira"},
         {"source.1.name", "Old pilot"}, {"source.1.notes", "\"It lies where the lanterns end.\""}},
        {"header.1", "related.1", "related.4", "source.1"});
  // These two pictures go through importers bound to the session instead of the poster store.
  // posterShows waits for them on the faction and era sheets; the lore entry gets none.
  blockingWait(FactionImageImporter(session, [] { return std::int64_t(1); })
                   .importFromFile(QStringLiteral("world-faction-2"), picture(QStringLiteral("banner"))));
  blockingWait(TimelineEraImageImporter(session, [] { return std::int64_t(1); })
                   .importFromFile(QStringLiteral("world-era-2"), picture(QStringLiteral("era"))));
}

// Services whose every call fails, as an unreadable project database does.
class UnreadableWorld final : public WorldbuildingServices {
 public:
  // None of these overrides is a coroutine, as they contain no co_await or co_return. The
  // exception therefore leaves at the call itself, before a task is returned, and not when a task
  // is awaited.
  QCoro::Task<std::vector<FactionModel>> listFactions(QString) override { throw fail(); }
  QCoro::Task<std::vector<TimelineEraModel>> listEras(QString) override { throw fail(); }
  QCoro::Task<std::vector<LoreEntityRef>> loadLoreCatalog(QString) override { throw fail(); }
  QCoro::Task<std::vector<EnvironmentModel>> listLocations(QString) override { throw fail(); }
  QCoro::Task<std::vector<CharacterRelationMapEntry>> relationMap(QString) override { throw fail(); }
  // The creating and saving calls fail as well, though the scene only loads the boards.
  QCoro::Task<FactionModel> createFaction(QString, QString) override { throw fail(); }
  QCoro::Task<void> saveEra(TimelineEraModel) override { throw fail(); }
  QCoro::Task<void> saveEras(std::vector<TimelineEraModel>) override { throw fail(); }
  QCoro::Task<LoreEntityRef> createLore(QString, QString) override { throw fail(); }
  QCoro::Task<QString> createLocation(QString, QString) override { throw fail(); }

 private:
  // This is SQLite's own message for a corrupt database file, so the error on screen reads as a
  // real one would.
  static StateError fail() { return StateError(QStringLiteral("database disk image is malformed")); }
};

// Supplies the scene builders. Each method returns a closure that does its work only when called,
// and the closures hold a pointer to this tour, so it has to outlive them. Section, asset and type
// are copied into them.
struct WorldTour : ShellTour {
  std::function<QWidget*()> world(QString section, std::optional<QString> assetId, AssetType type) {
    return [this, section, assetId, type] {
      const QString id = createPackage().projectId();
      // The rows are written before the body is created, so its first load already finds them.
      seedWorld(open(id)->database(), id);
      return new WorldbuildingBody(*container, assetId, type, section);
    };
  }

  // A world whose faction, era and lore posters are filled in.
  std::function<QWidget*()> posterWorld(QString section, std::optional<QString> assetId, AssetType type) {
    return [this, section, assetId, type] {
      const QString id = createPackage().projectId();
      const std::shared_ptr<ProjectSession> session = open(id);
      seedWorld(session->database(), id);
      // Has to follow seedWorld, whose entries it dresses, and comes before the body so that the
      // first load sees the texts and pictures.
      dressWorld(*container, session);
      return new WorldbuildingBody(*container, assetId, type, section);
    };
  }
  // The lore entry opened from its board.
  std::function<QWidget*()> loreWorld() {
    return [this] {
      // The trailing parentheses run the builder at once. It opens the project, so the id read
      // next is that of the world just made.
      QWidget* body = posterWorld(QStringLiteral("Lore Notes"), std::nullopt, AssetType::faction)();
      const QString id = openProjectId().value_or(QString());
      // The open entry is state of the container, not of the body, and is set after the body has
      // been created.
      container->notifier(worldOpenLoreProvider)
          ->set(WorldOpenLore{id, LoreEntityRef{QStringLiteral("world-lore-1"), QStringLiteral("The Drowned Crown"),
                                                QStringLiteral("bible:lore"),
                                                QStringLiteral("A crown lost to the tide the night the harbour "
                                                               "burned.")}});
      return body;
    };
  }
  // The entry set by loreWorld stays in the container when the body goes, so it has to be cleared
  // there.
  std::function<void()> closeLore() {
    return [this] { container->notifier(worldOpenLoreProvider)->set(std::nullopt); };
  }

  // The boards over their own providers, whose services fail; the project
  // is closed again after the picture.
  std::function<QWidget*()> unreadableWorld() {
    return [this]() -> QWidget* {
      // A container of its own keeps the failing services away from the tour's other scenes. It
      // uses the same root, because createPackage puts the project there and this container has to
      // find it.
      failing = std::make_shared<ProviderContainer>(std::vector<ProviderOverride>{
          projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
          projectSessionManagerProvider.overrideWithValue(std::make_shared<ProjectSessionManager>(setup())),
          worldbuildingServicesProvider.overrideWithValue(WorldbuildingServicesFactory(
              [](std::shared_ptr<ProjectSession>) { return std::make_shared<UnreadableWorld>(); })),
      });
      // The project is opened through this container's own controller, so the tour's session is
      // not involved. Only the worldbuilding services are replaced, and they are what fails.
      blockingWait(failing->notifier(projectSessionProvider)->openProject(createPackage().projectId()));
      return new WorldbuildingBody(*failing, std::nullopt, AssetType::faction, QStringLiteral("Overview"));
    };
  }
  // May run only after the builder of unreadableWorld, which sets the container used here.
  std::function<void()> closeUnreadableWorld() {
    return [this] { blockingWait(failing->notifier(projectSessionProvider)->closeProject()); };
  }

  // Null until the builder of unreadableWorld has run. It is a member because the body is given a
  // reference to the container and goes on using it after the builder returns.
  std::shared_ptr<ProviderContainer> failing;
};

// Tells whether a scene is ready: the root has to be a worldbuilding body that has finished
// loading and holds a widget of the given name. Any other root gives false, as the cast then
// yields null.
std::function<bool(QWidget*)> worldShows(QString name) {
  return [name](QWidget* root) {
    auto* body = qobject_cast<WorldbuildingBody*>(root);
    return body != nullptr && !body->isLoading() && body->findChild<QWidget*>(name) != nullptr;
  };
}

// A poster sheet once its row picture, if it has one, is on screen.
std::function<bool(QWidget*)> posterShows(QString name, bool rowPicture) {
  const auto shows = worldShows(name);
  return [shows, name, rowPicture](QWidget* root) {
    if (!shows(root)) return false;
    if (!rowPicture) return true;
    // Cannot be null here, because the check above has just found a widget of this name under the
    // same root.
    auto* sheet = root->findChild<QWidget*>(name);
    // One slot with a picture is enough. Slots in the ordinary widget tree are tried first, then
    // those in the posters.
    for (auto* slot : sheet->findChildren<WorldPosterImageSlot*>()) {
      if (slot->shownPath().has_value()) return true;
    }
    // The slot lives in the poster's graphics proxy, outside the tree.
    for (auto* poster : sheet->findChildren<BlueprintPoster*>()) {
      for (auto* slot : poster->stack()->findChildren<WorldPosterImageSlot*>()) {
        // A path alone is not enough here: the picture may still be loading, and the sheet would
        // be captured without it.
        if (slot->shownPath().has_value() && !slot->slot()->isLoading()) return true;
      }
    }
    return false;
  };
}

// Each scene has a name, a builder for its widget and a check that it is ready; the two that
// change state outside the widget add a step to undo it. The lore sheet passes false to
// posterShows because dressWorld gives that entry no row picture, so waiting for one would never
// end.
std::vector<TourScene> worldScenes(WorldTour& tour) {
  return {
      {"world-boards", tour.world(QStringLiteral("Overview"), std::nullopt, AssetType::faction),
       worldShows(QStringLiteral("world-board-Relationship Map"))},
      {"world-faction-sheet",
       tour.posterWorld(QStringLiteral("Faction"), QStringLiteral("world-faction-2"), AssetType::faction),
       posterShows(QStringLiteral("faction-sheet-world-faction-2"), true)},
      {"world-era-sheet",
       tour.posterWorld(QStringLiteral("Timeline"), QStringLiteral("world-era-2"), AssetType::timeline),
       posterShows(QStringLiteral("era-sheet-world-era-2"), true)},
      {"world-lore-sheet", tour.loreWorld(), posterShows(QStringLiteral("lore-sheet-world-lore-1"), false),
       tour.closeLore()},
      {"world-relationships", tour.world(QStringLiteral("Relationships"), std::nullopt, AssetType::faction),
       worldShows(QStringLiteral("world-board-Relationship Map"))},
      {"world-locations-empty",
       [&tour] {
         // The project is opened but not seeded, so the locations board has no cards and shows its
         // first slot.
         tour.open(tour.createPackage().projectId());
         return new WorldbuildingBody(*tour.container, std::nullopt, AssetType::environment,
                                      QStringLiteral("Locations"));
       },
       worldShows(QStringLiteral("world-board-first-slot-Locations"))},
      {"world-boards-load-failed", tour.unreadableWorld(), worldShows(QStringLiteral("worldbuilding-error")),
       tour.closeUnreadableWorld()},
  };
}

// Hands over worldScenes as a function without calling it here, since it needs a WorldTour for its
// closures to point to.
const TourScenes<WorldTour> kWorld("world", worldScenes);

}  // namespace
}  // namespace zelk::testing
