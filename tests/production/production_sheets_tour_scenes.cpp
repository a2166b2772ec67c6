// The production workspaces: the five sheets empty and filled (pictures
// drawn here), every creature section, the environment's details and
// inspector, the supporting details of each kind, and the mock-up wide and
// narrow.
#include "database/project/project_database.h"
#include "features/creatures/presentation/creature_workspace_screen.h"
#include "features/environment/presentation/environment_inspector.h"
#include "features/environment/presentation/environment_workspace_screen.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/poster_blueprint.h"
#include "features/production_assets/presentation/production_asset_workspace_screen.h"
#include "features/production_assets/presentation/production_blueprints.h"
#include "features/production_assets/presentation/production_poster_view.h"
#include "features/production_assets/presentation/supporting_asset_workspace_screen.h"
#include "project_store/persistence/project_session.h"
#include "shell/shell_tour_fixture.h"

#include <QPainter>
#include <QTemporaryDir>

namespace zelk::testing {
namespace {

// A picture of a few soft shapes in `hue`, different for each `seed`.
QString drawSheetSample(const QString& path, int hue, int seed) {
  // A new QImage has undefined pixels; the gradient below covers all of them before any shape is
  // drawn.
  QImage image(320, 240, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QLinearGradient ground(0, 0, 0, 240);
  ground.setColorAt(0, QColor::fromHsv(hue, 90, 70));
  // The remainder keeps the hue within the colour circle: 330 + 40 would become 10.
  ground.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 120, 160));
  painter.fillRect(image.rect(), ground);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 4; ++i) {
    // The remainders plus the 20 added below keep each centre inside the picture, at 20 to 299
    // across and 20 to 219 down. Seed 1 puts the first shape at (73, 57), seed 2 at (126, 94).
    const int x = (seed * 53 + i * 71) % 280;
    const int y = (seed * 37 + i * 43) % 200;
    painter.setBrush(QColor::fromHsv((hue + i * 25) % 360, 140, 230, 200));
    painter.drawEllipse(QPointF(x + 20, y + 20), 26 + i * 8, 22 + i * 6);
  }
  // The painter has to let go of the image before it is saved.
  painter.end();
  image.save(path);
  return path;
}

// The id doubles as the asset's id in the database, and "empty-" in front of it names the unfilled
// twin. The texts are handed out by position, so their order must follow the order of the fields
// on the sheet.
struct SheetSample {
  const char* id;
  const char* name;
  const char* type;
  const PosterBlueprint& (*blueprint)();
  int hue;
  QStringList texts;  // subtitle, the four facts, then the notes field if any
};

const std::vector<SheetSample>& sheetSamples() {
  // Built on the first call and kept for the whole run, so the reference that is returned stays
  // valid.
  static const std::vector<SheetSample> samples{
      {"creature", "Ember Wyrm", "creature", creatureBlueprint, 18,
       {"The last of the ash wyrms", "Drake", "4 m at the shoulder", "Volcanic ridges", "Sulphur and stone"}},
      {"environment", "Salt Harbour", "environment", environmentBlueprint, 200,
       {"Where the ferries end", "Port town", "Southern coast", "Damp and windy", "Late bronze",
        "The last safe harbour before the open sea."}},
      {"armor", "Tide Plate", "armor", armorBlueprint, 210,
       {"Harbour guard issue", "Half plate", "Medium", "Watch captain", "Fitted",
        "Blued plates over boiled leather; the collar turns spray and hooks alike."}},
      {"accessory", "Gull Charm", "accessory", accessoryBlueprint, 40,
       {"Given at the first voyage", "Amulet", "Bone and copper", "On a cord", "Safe return",
        "Carved by a ferryman's widow for her son's first crossing."}},
      {"prop", "Storm Lantern", "prop", propBlueprint, 30,
       {"Carried on every night watch", "Lantern", "Old dockyard", "The ferryman", "Cracked glass",
        "Kept dry in oilcloth; the handle is newer than the frame."}},
  };
  return samples;
}

// Taken in turn and started over after the sixth, separately for each sheet.
const QStringList kSwatches{"#B4532A", "#2E3B4E", "#E8C547", "#7A8B6F", "#D9D4C7", "#5C3A6E"};
const QStringList kWords{"Salt", "Rust", "Gulls", "Fog", "Lanterns", "Tar", "Bells", "Tide"};

struct ProductionSheetsTour : ShellTour {
  // The order matters: the project is opened first, then the asset rows are written, then the rows
  // that refer to them, and the poster documents come last. The members are already constructed
  // when this body runs, so `pictures` can be used by `fillDocuments`.
  ProductionSheetsTour() {
    session = open(project);
    ProjectDatabase& database = session->database();
    // Writes the general row of an asset. Fixed dates instead of the clock keep whatever is drawn
    // from them the same in every run.
    const auto row = [&](const QString& id, const QString& name, const char* type, const char* description) {
      database.execute(QStringLiteral("INSERT INTO assets (id, project_id, name, type, description, version, "
                                      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, '1.2.0', ?, ?)"),
                       {id, project, name, QString::fromLatin1(type), QString::fromUtf8(description),
                        DateTime::utcFromFields(2026, 1, 12).secondsSinceEpoch(),
                        DateTime::utcFromFields(2026, 3, 5).secondsSinceEpoch()});
    };
    // Ten assets in five pairs. Both of a pair carry the same name, so the empty and the filled
    // sheet differ only in their contents.
    for (const SheetSample& sample : sheetSamples()) {
      row(QString::fromLatin1(sample.id), QString::fromUtf8(sample.name), sample.type, "");
      row(QStringLiteral("empty-") + QString::fromLatin1(sample.id), QString::fromUtf8(sample.name), sample.type, "");
    }
    // The category has to be written exactly as the enum spells it, in lower case; "Dragon" would
    // be read as unknown.
    database.execute(QStringLiteral("INSERT INTO creatures (asset_id, project_id, name, category, description, "
                                    "behavior, origin) VALUES ('creature', ?, 'Ember Wyrm', 'dragon', 'A slow, "
                                    "patient drake that nests in cooling lava.', 'Territorial at dusk, docile by "
                                    "day.', 'Hatched from the last eruption of the northern ridge.')"),
                     {project});
    database.execute(QStringLiteral("INSERT INTO creature_physical_profiles (creature_id, height_cm, length_cm, "
                                    "weight_kg, body_structure, distinguishing_features) VALUES ('creature', 410, "
                                    "1220.5, 2350, 'Long-bodied quadruped with vestigial wings.', 'Cracked obsidian "
                                    "scales that glow when it breathes.')"));
    // One ability has a description and the other has none, so the section is seen with both. The
    // modes below are split the same way, and only the first is the default.
    database.execute(QStringLiteral("INSERT INTO creature_abilities (id, creature_id, name, description, sort_order) "
                                    "VALUES ('ab1', 'creature', 'Ember breath', 'A cone of sparks that sets dry "
                                    "grass alight.', 1), ('ab2', 'creature', 'Heat sense', '', 2)"));
    database.execute(QStringLiteral("INSERT INTO creature_modes (id, creature_id, name, description, default_mode) "
                                    "VALUES ('mo1', 'creature', 'Dormant', 'Curled in the ash, barely breathing.', 1), "
                                    "('mo2', 'creature', 'Roused', '', 0)"));
    // This twin gets no physical profile, abilities or modes, which is what the empty creature
    // scene needs.
    database.execute(QStringLiteral("INSERT INTO creatures (asset_id, project_id, name, category) VALUES "
                                    "('empty-creature', ?, 'Ember Wyrm', 'companion')"),
                     {project});
    database.execute(QStringLiteral("INSERT INTO environments (asset_id, project_id, name, environment_type, "
                                    "description, location, architecture, terrain, notes) VALUES ('environment', "
                                    "?, 'Salt Harbour', 'harbour', 'A crowded port at the end of the ferry line.', "
                                    "'Southern coast', 'Timber warehouses on stone piers', 'Tidal flats', 'The "
                                    "fog rolls in every evening.')"),
                     {project});
    database.execute(QStringLiteral("INSERT INTO environment_lighting_profiles (id, environment_id, name, "
                                    "time_preset, key_light, fog_density) VALUES ('li1', 'environment', 'Main', "
                                    "'goldenHour', 'Low sun from the west', 0.35)"));
    // Marked as the default, since the environment's bundle takes its weather from the default
    // profile.
    database.execute(QStringLiteral("INSERT INTO environment_weather_profiles (id, environment_id, name, "
                                    "weather_preset, intensity, visibility, is_default) VALUES ('we1', "
                                    "'environment', 'Main', 'lightFog', 0.6, 0.45, 1)"));
    database.execute(QStringLiteral("INSERT INTO environment_zones (id, environment_id, name, sort_order) VALUES "
                                    "('z1', 'environment', 'Fish market', 1), ('z2', 'environment', 'Ferry "
                                    "landing', 2), ('z3', 'environment', 'Customs house', 3), ('z4', "
                                    "'environment', 'Net lofts', 4)"));
    // The only state, so it is also the latest and the one that the environment shows.
    database.execute(QStringLiteral("INSERT INTO environment_continuity_states (id, environment_id, name, "
                                    "created_at) VALUES ('cs1', 'environment', 'Before the fire', 1)"));
    // Only the name is filled in; location, terrain and the other details stay unset for the
    // narrow scene.
    database.execute(QStringLiteral("INSERT INTO environments (asset_id, project_id, name) VALUES "
                                    "('empty-environment', ?, 'Salt Harbour')"),
                     {project});
    database.execute(QStringLiteral("INSERT INTO props (asset_id, project_id, name, category) VALUES "
                                    "('prop', ?, 'Storm Lantern', 'tool')"),
                     {project});
    // The vehicle and the hair are not among the samples and have no sheet here; they exist for
    // the supporting details scenes. Their ids are chosen freely: "hair" has the type
    // hair_variant.
    row(QStringLiteral("vehicle"), QStringLiteral("Rover Seven"), "vehicle",
        "A six-wheeled survey rover with a cracked mast.");
    row(QStringLiteral("hair"), QStringLiteral("Harbour Braid"), "hair_variant", "Worn for the festival.");
    // The loop above stored an empty description for the armour. This must come after it, because
    // an update before the insert would match no row.
    database.execute(QStringLiteral("UPDATE assets SET description = 'Issued to the night watch of the harbour.' "
                                    "WHERE id = 'armor'"));
    // Only the armour gets a stored specification, so the other supporting scenes show theirs
    // without one.
    database.execute(QStringLiteral("INSERT INTO supporting_asset_profiles (asset_id, asset_type, protection, "
                                    "material, condition) VALUES ('armor', 'armor', 'Blades and hooks', 'Blued "
                                    "steel', 'Salt-pitted')"));
    fillDocuments();
  }

  void fillDocuments() {
    // The documents are written through the store that the container hands out, not with SQL, so
    // they take the form that the sheets read back.
    const std::shared_ptr<AssetPosterStore> store = container->read(assetPosterStoreProvider);
    // Counts on across all sheets, which gives each picture its own seed; the three counters
    // inside the loop start again with each sheet.
    int seed = 0;
    for (const SheetSample& sample : sheetSamples()) {
      const QString id = QString::fromLatin1(sample.id);
      int text = 0;
      int swatch = 0;
      int word = 0;
      // Panels and their keys are taken in blueprint order, and the counters advance with them.
      // Moving a panel therefore changes which text, colour or word lands in which field.
      for (const PosterBlueprintPanel& panel : sample.blueprint().panels) {
        const PosterBlockKeys keys = posterBlockKeys(panel.block);
        for (const QString& key : keys.fields) {
          QString value;
          // The kind of value is chosen from the key's ending or beginning. These tests must stay
          // ahead of the branch that hands out the sample texts, or a colour key would use up a
          // text meant for a fact.
          if (key.endsWith(QStringLiteral(".hex"))) {
            value = kSwatches.value(swatch++ % kSwatches.size());
          } else if (key.endsWith(QStringLiteral(".label"))) {
            // Labels stay unset so that the default palette names, such as BASE and ACCENT, are
            // shown.
            continue;
          } else if (key.startsWith(QStringLiteral("temper."))) {
            // Gives 2 to 6, inside a scale whose cells go from 1 to 7: with `word` at 7 the value
            // is 2 + 2 = 4.
            value = QString::number(2 + (word++ % 5));
          } else if (key.endsWith(QStringLiteral(".date"))) {
            // `word` is shared with the names, captions and scales, so each of those in between
            // moves the next date on by another 40 years. With `word` at 3 this is Year 1120.
            value = QStringLiteral("Year ") + QString::number(1000 + 40 * word++);
          } else if (key.endsWith(QStringLiteral(".name"))) {
            value = QStringList{"Forge", "Harbour master", "Ferryman", "Widow Sarn", "Ilse"}.value(word++ % 5);
          } else if (key.endsWith(QStringLiteral(".caption")) || key.startsWith(QStringLiteral("mood."))) {
            value = kWords.value(word++ % kWords.size());
          } else if (text < sample.texts.size()) {
            // Whatever has no special key takes the next sample text, the subtitle first.
            value = sample.texts.value(text++);
          } else {
            // The texts have run out: the field is left unset instead of being stored as empty,
            // and the sheet shows its hint.
            continue;
          }
          // Waiting for each write means that the document is complete when the constructor
          // returns, before any scene is built.
          blockingWait(store->setField(id, key, value));
        }
        for (const QString& slot : keys.imageSlots) {
          // The file name joins asset and slot, as in creature-portrait.1.png, so no picture
          // overwrites another. The seed is raised before use and starts at 1.
          const QString picture = drawSheetSample(
              pictures.filePath(id + QLatin1Char('-') + slot + QStringLiteral(".png")), sample.hue, ++seed);
          blockingWait(store->importImage(id, slot, picture));
        }
      }
    }
  }

  // The folder and its files are deleted with the tour. Being declared before `session`, it is
  // destroyed after it.
  QTemporaryDir pictures;
  // Keeps a share in the open session for as long as the tour exists.
  std::shared_ptr<ProjectSession> session;
};

// `findChild` searches below the page and not the page itself, so this relies on the view sitting
// inside the frame that `inFrame` returns.
bool sheetReady(QWidget* page) { return page->findChild<ProductionPosterView*>() != nullptr; }

// Gives 32 scenes, each with a name, a function that builds its widget and, for some, a test for
// being ready. No widget is made here; that happens when a scene's function is called.
std::vector<TourScene> productionSheetScenes(ProductionSheetsTour& tour) {
  std::vector<TourScene> scenes;
  // The scene functions are called after this one has returned. They may refer to the container
  // because the tour owns it, but loop variables have to be captured by copy.
  ProviderContainer& providers = *tour.container;
  for (const SheetSample& sample : sheetSamples()) {
    for (const bool filled : {false, true}) {
      // The mark for an unfilled sheet stands in front of the asset id but at the end of the scene
      // name: empty-armor is shown as production-sheet-armor-empty.
      const QString id = (filled ? QString() : QStringLiteral("empty-")) + QString::fromLatin1(sample.id);
      scenes.push_back({QStringLiteral("production-sheet-") + QString::fromLatin1(sample.id) +
                            (filled ? QStringLiteral("-filled") : QStringLiteral("-empty")),
                        [&providers, id, sample] {
                          // 1440 by 960 has the same 3:2 shape as the 1536 by 1024 sheet, at
                          // 0.9375 of its size.
                          return inFrame(new ProductionPosterView(providers, id, QString::fromUtf8(sample.name),
                                                                  sample.blueprint(), QStringLiteral("sheet")),
                                         {1440, 960});
                        },
                        sheetReady});
    }
  }
  for (const char* section : {"Sheet", "Profile", "Anatomy", "Abilities", "Modes", "Ecology"}) {
    // The lower-case form is for the scene's name only; the screen gets the section as it is
    // spelled in the list. The scene is ready once no progress widget is left on the page.
    scenes.push_back({QStringLiteral("production-creature-") + QString::fromLatin1(section).toLower(),
                      [&providers, section] {
                        return inFrame(new CreatureWorkspaceScreen(providers, QStringLiteral("creature"),
                                                                   QString::fromLatin1(section)),
                                       {1180, 820});
                      },
                      [](QWidget* page) { return page->findChild<QWidget*>("production-progress") == nullptr; }});
  }
  // Opens Anatomy for the creature that has no physical profile row, so the section is seen with
  // nothing to show.
  scenes.push_back({QStringLiteral("production-creature-empty-profile"), [&providers] {
                      return inFrame(new CreatureWorkspaceScreen(providers, QStringLiteral("empty-creature"),
                                                                 QStringLiteral("Anatomy")),
                                     {760, 760});
                    }});
  scenes.push_back({QStringLiteral("production-environment-details"), [&providers] {
                      return inFrame(new EnvironmentWorkspaceScreen(providers, QStringLiteral("environment"),
                                                                    QStringLiteral("Details")),
                                     {1180, 900});
                    }});
  // Covers two things at once: the narrow layout, and an environment of which only the name is
  // known.
  scenes.push_back({QStringLiteral("production-environment-details-narrow"), [&providers] {
                      return inFrame(new EnvironmentWorkspaceScreen(providers, QStringLiteral("empty-environment"),
                                                                    QStringLiteral("Details")),
                                     {760, 1000});
                    }});
  scenes.push_back({QStringLiteral("production-environment-inspector"), [&providers] {
                      return inFrame(new EnvironmentInspector(providers, QStringLiteral("environment")), {300, 640});
                    }});
  // The ids come from two places: the first three from the samples, the last two from rows added
  // for this loop. Each id is a pointer to a string literal, so copying it into the scene is
  // enough.
  for (const char* id : {"armor", "accessory", "prop", "vehicle", "hair"}) {
    scenes.push_back({QStringLiteral("production-supporting-") + QString::fromLatin1(id), [&providers, id] {
                        return inFrame(new SupportingAssetWorkspaceScreen(providers, QString::fromLatin1(id),
                                                                          QStringLiteral("Details")),
                                       {1180, 900});
                      },
                      [](QWidget* page) { return page->findChild<QWidget*>("production-progress") == nullptr; }});
  }
  scenes.push_back({QStringLiteral("production-supporting-accessory-variants"), [&providers] {
                      return inFrame(new SupportingAssetWorkspaceScreen(providers, QStringLiteral("accessory"),
                                                                        QStringLiteral("Variants")),
                                     {900, 600});
                    }});
  // These screens get no container, only a kind and an optional name, so nothing seeded above
  // reaches them.
  const std::pair<ProductionMockupKind, const char*> mockups[] = {{ProductionMockupKind::creature, nullptr},
                                                                  {ProductionMockupKind::vehicle, "rover-7"},
                                                                  {ProductionMockupKind::prop, nullptr}};
  for (const auto& [kind, id] : mockups) {
    for (const int width : {1280, 700}) {
      // The null pointer has to be tested first: `fromLatin1` would turn it into an empty string,
      // and the screen would be given a name instead of none.
      const std::optional<QString> name = id ? std::optional<QString>(QString::fromLatin1(id)) : std::nullopt;
      // The width closes the scene name, so the wide and the narrow version of a kind do not share
      // one. Capturing `kind`, a structured binding, needs C++20.
      scenes.push_back({QStringLiteral("production-mockup-") + productionAssetKindName(kind) + QLatin1Char('-') +
                            QString::number(width),
                        [kind, name, width] {
                          return inFrame(new ProductionAssetWorkspaceScreen(kind, name), {width, 800});
                        }});
    }
  }
  return scenes;
}

// Nothing in the file reads this constant; its constructor is what takes in the tour's name and
// the function that lists the scenes. The template argument is the fixture which that function
// receives, with its rows and documents in place.
const TourScenes<ProductionSheetsTour> kProductionSheets("production_sheets", productionSheetScenes);

}  // namespace
}  // namespace zelk::testing
