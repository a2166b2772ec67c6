// The inspector column for each kind of selection, and the relation and
// support sections the character workspace embeds, with the dialogs that
// add a relation and edit a support relationship.
#include "database/project/daos/asset_dao.h"
#include "database/project/tables/asset_relations.h"
#include "database/project/tables/character_identity_profiles.h"
#include "database/project/tables/character_references.h"
#include "database/project/tables/characters.h"
#include "database/project/tables/wardrobes.h"
#include "database/project/tables/weapons.h"
#include "design_system/zelk_qt_style.h"
#include "features/inspector/application/inspector_providers.h"
#include "features/inspector/presentation/add_relation_dialog.h"
#include "features/inspector/presentation/inspector_fit.h"
#include "features/inspector/presentation/reference_inspector_panel.h"
#include "features/inspector/presentation/relation_section.h"
#include "features/inspector/presentation/support_edit_dialog.h"
#include "features/inspector/presentation/support_relationship_section.h"
#include "features/narrative/data/narrative_assignment_repository.h"
#include "features/workspace/presentation/inspector_panel.h"
#include "project_store/selection/selection_controller.h"
#include "shell/shell_tour_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

namespace zelk::testing {
namespace {

// The members that build widgets return functions instead of widgets, so listing the scenes opens
// nothing. Those functions keep a pointer to this object and need it alive for as long as a scene
// can run.
struct InspectorTour : ShellTour {
  // The sample project, opened (and on first use seeded with a character, a
  // weapon, a wardrobe item, a prop, a faction, a story and their
  // relations).
  void openSample() {
    // The package is made once; later calls open the same project again by its id.
    if (sample.isEmpty()) sample = createPackage().projectId();
    ProjectDatabase& database = open(sample)->database();
    // One character stands for the whole seed: if it is there, everything below is skipped. A row
    // added to the seed later therefore shows up only in a newly created project.
    if (database.assetDao().getById(QStringLiteral("tour-i-c1"))) return;
    const DateTime created = DateTime::localFromFields(2025, 3, 7, 10);
    // Columns are id, name, type and description. The two characters, the weapon, the wardrobe
    // item and the story also get rows in tables of their own below; the prop and the faction live
    // on their asset row alone.
    const char* const assets[][4] = {
        {"tour-i-c1", "Ilse Varn", "character", "Scout of the salt roads."},
        {"tour-i-c2", "Wren of the Salt Roads", "character", ""},
        {"tour-i-w1", "Tidebreaker", "weapon", ""},
        {"tour-i-d1", "Storm Cloak", "wardrobe", ""},
        {"tour-i-p1", "Brass Compass", "prop", "Points to the nearest tide, not to the north."},
        {"tour-i-f1", "Salt Guild", "faction", "Traders who keep the coast roads open in winter."},
        {"tour-i-s1", "The Salt Roads", "story", ""},
    };
    for (const auto& [id, name, type, description] : assets) {
      // 172800000000 microseconds are 48 hours, so each asset is created on 7 March and updated on
      // 9 March, two dates that can be told apart in the picture.
      auto row = db::AssetsCompanion::insert(id, sample, name, type, created, created.addMicroseconds(172800000000LL));
      row.description = QString::fromUtf8(description);
      row.version = QStringLiteral("1.2.0");
      database.insert(row);
    }
    // The row takes the id of the asset seeded above, which ties the two together.
    auto character = db::CharactersCompanion::insert("tour-i-c1", sample, "Ilse Varn");
    character.alias = QStringLiteral("Scout");
    character.gender = QStringLiteral("Female");
    character.age = std::optional<std::int64_t>(31);
    character.heightCm = std::optional<double>(172.5);
    database.insert(character);
    // The second character carries only what the insert demands; she is there to be the other end
    // of a relation and of a support.
    database.insert(db::CharactersCompanion::insert("tour-i-c2", sample, "Wren of the Salt Roads"));
    auto identity = db::CharacterIdentityProfilesCompanion::insert("tour-i-c1");
    identity.faceLock = true;
    identity.bodyLock = true;
    identity.notes = QStringLiteral("Salt-white streak in her hair; a scar across the left brow. Always wears the "
                                    "storm cloak on the road.");
    // Written as an insert that updates on conflict, unlike the plain inserts around it, so an
    // identity row already there for this character would be overwritten and not refused.
    database.insertOnConflictUpdate(identity);
    for (const char* tag : {"protagonist", "scout", "coastal"}) {
      database.execute(QStringLiteral("INSERT INTO asset_tags (asset_id, tag) VALUES ('tour-i-c1', ?)"), {tag});
    }
    // The id "tour-i-r1" is used again for a relation below; the two rows sit in different tables.
    database.insert(db::CharacterReferencesCompanion::insert("tour-i-r1", "tour-i-c1", "face", "refs/ilse.png"));
    auto weapon = db::WeaponsCompanion::insert("tour-i-w1", sample, "Tidebreaker");
    weapon.weaponType = QStringLiteral("Glaive");
    weapon.primaryMaterial = QStringLiteral("Sea-iron");
    weapon.energyType = QStringLiteral("Tidal");
    weapon.coreType = QStringLiteral("Pearl core");
    weapon.lengthMm = std::optional<double>(1850);
    database.insert(weapon);
    // The default is the second variant, so an inspector that showed the first one would read
    // "Training" and not "Storm-forged".
    for (const auto& [id, name, isDefault] : {std::tuple{"tour-i-wv1", "Training", false},
                                              std::tuple{"tour-i-wv2", "Storm-forged", true}}) {
      auto variant = db::WeaponVariantsCompanion::insert(id, "tour-i-w1", name);
      variant.isDefault = isDefault;
      database.insert(variant);
    }
    auto wardrobe = db::WardrobesCompanion::insert("tour-i-d1", sample, "Storm Cloak");
    wardrobe.category = QStringLiteral("Outerwear");
    wardrobe.primaryMaterial = QStringLiteral("Oiled wool");
    wardrobe.fabric = QStringLiteral("Double weave");
    wardrobe.fit = QStringLiteral("Loose");
    wardrobe.style = QStringLiteral("Coastal");
    database.insert(wardrobe);
    database.insert(db::WardrobeVariantsCompanion::insert("tour-i-dv1", "tour-i-d1", "Winter"));
    // The directions are mixed on purpose of coverage: the character is the source of two
    // relations and the target of one, and the weapon has one coming in and one going out.
    for (const auto& [id, source, target, type] :
         {std::tuple{"tour-i-r1", "tour-i-c1", "tour-i-w1", "uses"},
          std::tuple{"tour-i-r2", "tour-i-c1", "tour-i-d1", "wears"},
          std::tuple{"tour-i-r3", "tour-i-w1", "tour-i-f1", "created_by"},
          std::tuple{"tour-i-r4", "tour-i-c2", "tour-i-c1", "ally_of"}}) {
      auto relation = db::AssetRelationsCompanion::insert(id, source, target, type);
      // The insert takes only the id, both ends and the type, so the project is set apart from it.
      relation.projectId = sample;
      database.insert(relation);
    }
    database.execute(QStringLiteral("INSERT INTO stories (asset_id, project_id, title, status) VALUES "
                                    "('tour-i-s1', ?, 'The Salt Roads', 'draft')"),
                     {sample});
    // Three chapters with two scenes each give the story 3 chapters and 6 scenes to count.
    for (int chapter = 1; chapter <= 3; ++chapter) {
      const QString id = QStringLiteral("tour-i-s1-ch%1").arg(chapter);
      database.execute(QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number, sort_order) "
                                      "VALUES (?, 'tour-i-s1', ?, ?, ?)"),
                       {id, QStringLiteral("Chapter %1").arg(chapter), chapter, chapter});
      // Scene numbers start over in each chapter, so the chapter's id is part of the scene's id to
      // keep it unique, as in "tour-i-s1-ch2-sc1".
      for (int scene = 1; scene <= 2; ++scene) {
        database.execute(QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, "
                                        "sort_order, created_at, updated_at) VALUES (?, 'tour-i-s1', ?, ?, ?, ?, 0, 0)"),
                         {QStringLiteral("%1-sc%2").arg(id).arg(scene), id, QStringLiteral("Scene %1").arg(scene),
                          scene, scene});
      }
    }
    // Supports are saved through their repository and not as rows. Both start from the same
    // character within the same story; one goes to a character and one to a faction, and the
    // second leaves its status unspecified.
    NarrativeAssignmentRepository supports(database, sample);
    supports.saveSupport({"tour-i-c1", "tour-i-c2", "tour-i-s1", SupportType::mentor, SupportDuration::permanent,
                          SupportStatus::active});
    supports.saveSupport({"tour-i-c1", "tour-i-f1", "tour-i-s1", SupportType::informant, SupportDuration::recurring,
                          SupportStatus::unspecified});
  }

  // The inspector column as the workspace's right pane shows it, 280 wide.
  std::function<QWidget*()> inspector(const QString& id, AssetType type) {
    // The id and type are copied into the function, but `sample` is read through `this` when it
    // runs, as it is still empty while the scenes are being listed.
    return [this, id, type]() -> QWidget* {
      openSample();
      // An empty id stands for no selection, and the type is then ignored. The selection is set
      // before the panel is built, so the panel starts out on the right inspector.
      if (id.isEmpty()) {
        container->notifier(selectionProvider)->clear();
      } else {
        container->notifier(selectionProvider)->select(SelectionModel{id, type, sample});
      }
      return inFrame(new InspectorPanel(*container), {280, 720});
    };
  }

  // The relation and support sections of the sample's character, on a panel
  // the size of `size`.
  std::function<QWidget*()> sections(QSize size) {
    // Opens the sample first, because the sections read the character from the open project as
    // soon as they exist.
    return [this, size]() -> QWidget* {
      openSample();
      auto* frame = new QWidget;
      frame->setFixedSize(size);
      // Makes a plain widget paint its background through the style, which the surface role set
      // next relies on.
      frame->setAttribute(Qt::WA_StyledBackground, true);
      setSurfaceRole(frame, QStringLiteral("panel"));
      auto* layout = new QVBoxLayout(frame);
      layout->setContentsMargins(20, 20, 20, 20);
      layout->setSpacing(20);
      layout->addWidget(new RelationSection(*container, QStringLiteral("tour-i-c1")));
      layout->addWidget(new SupportRelationshipSection(*container, QStringLiteral("tour-i-c1")));
      // The stretch takes the height left over, so the sections stay at the top in the larger
      // frames too.
      layout->addStretch(1);
      return frame;
    };
  }

  // Undoes the selection a scene has made, so that the next scene does not start with it.
  std::function<void()> clearSelection() {
    return [this] { container->notifier(selectionProvider)->clear(); };
  }

  // Id of the sample project, empty until the first scene opens it.
  QString sample;
};

// Ready once the inspector shows its data, not a loading state.
bool inspectorShown(QWidget* root) {
  // With a reference panel, one property still reading "Loading" means not ready. Without one, the
  // column counts as ready only when it holds a fitted inspector or the empty one; while neither
  // exists the answer is no.
  if (auto* panel = root->findChild<ReferenceInspectorPanel*>()) {
    for (const InspectorProperty& property : panel->visibleProperties()) {
      if (property.value == QStringLiteral("Loading")) return false;
    }
    return true;
  }
  return root->findChild<InspectorFit*>() != nullptr || root->findChild<QWidget*>("empty-inspector") != nullptr;
}

// Ready once the dialog of type `Dialog` that the button `opener` opens is
// shown; `fill` then sets its fields once.
template <class Dialog>
std::function<bool(QWidget*)> dialogOpenedBy(QString opener, std::shared_ptr<QPointer<Dialog>> shown,
                                             std::function<void(Dialog&)> fill) {
  // Meant to be called again and again until it says yes. The first call usually finds no dialog,
  // clicks the button and answers no; a later call finds the dialog, remembers it, fills it and
  // reports it visible.
  return [opener, shown, fill](QWidget* root) {
    // The pointer is shared with the scene's closing step and turns null when the dialog is
    // deleted, after which the search begins anew.
    if (*shown == nullptr) {
      // The dialog is a window of its own, so it is sought among the application's top-level
      // widgets and not below `root`.
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialog*>(window); dialog != nullptr && dialog->isVisible()) {
          *shown = dialog;
          // Filling happens only in the pass that discovers the dialog. Later passes skip this
          // block, so the fields are not reset each time.
          fill(*dialog);
        }
      }
    }
    if (*shown != nullptr) return (*shown)->isVisible();
    auto* button = root->findChild<QPushButton*>(opener);
    // The button may be missing, hidden or disabled at first; the click waits for a call that
    // finds it usable.
    if (button != nullptr && button->isVisible() && button->isEnabled()) button->click();
    return false;
  };
}

// Each scene gives a name, a function that builds the widget, and where needed a test for
// readiness and a closing step. The two dialog pointers are shared, so the closing step rejects
// the very dialog that the readiness test found. The scenes hold on to `tour` and must not outlive
// it.
std::vector<TourScene> inspectorScenes(InspectorTour& tour) {
  auto relation = std::make_shared<QPointer<AddRelationDialog>>();
  auto support = std::make_shared<QPointer<SupportEditDialog>>();
  return {
      {"inspector-empty", tour.inspector(QString(), AssetType::character), inspectorShown, tour.clearSelection()},
      {"inspector-character", tour.inspector("tour-i-c1", AssetType::character),
       [&tour](QWidget* root) {
         // The details (dates, tags, versions) arrive after the first picture.
         const auto details =
             tour.container->read(characterInspectorDetailsProvider(QStringLiteral("tour-i-c1")));
         // A value alone is not enough: it can be an older one kept during a new read, so loading
         // must be over too.
         return details.hasValue() && !details.isLoading() && inspectorShown(root);
       },
       tour.clearSelection()},
      {"inspector-weapon", tour.inspector("tour-i-w1", AssetType::weapon), inspectorShown, tour.clearSelection()},
      {"inspector-wardrobe", tour.inspector("tour-i-d1", AssetType::wardrobe), inspectorShown, tour.clearSelection()},
      {"inspector-item", tour.inspector("tour-i-p1", AssetType::prop), inspectorShown, tour.clearSelection()},
      {"inspector-asset-row", tour.inspector("tour-i-f1", AssetType::faction), inspectorShown,
       tour.clearSelection()},
      {"inspector-story", tour.inspector("tour-i-s1", AssetType::story), inspectorShown, tour.clearSelection()},
      {"character-relationship-sections", tour.sections({460, 360})},
      {"inspector-add-relation-dialog", tour.sections({900, 600}),
       dialogOpenedBy<AddRelationDialog>(QStringLiteral("relation-add"), relation,
                                         [](AddRelationDialog& dialog) {
                                           // Picks the first target offered. The box is found by
                                           // its object name, which must match the dialog's, since
                                           // the result is used unchecked.
                                           dialog.findChild<QComboBox*>(QStringLiteral("add-relation-target"))
                                               ->setCurrentIndex(0);
                                         }),
       [relation] {
         // The dialog may never have opened or may be gone already, hence the check before closing
         // it.
         if (*relation != nullptr) (*relation)->reject();
       }},
      {"inspector-support-editor-dialog", tour.sections({1000, 800}),
       dialogOpenedBy<SupportEditDialog>(QStringLiteral("support-add"), support,
                                         [](SupportEditDialog& dialog) {
                                           // Both boxes get their first entry, so the editor is
                                           // pictured with a supported party and a novel chosen.
                                           for (const char* name : {"support-supported", "support-novel"}) {
                                             dialog.findChild<QComboBox*>(QString::fromLatin1(name))
                                                 ->setCurrentIndex(0);
                                           }
                                         }),
       [support] {
         if (*support != nullptr) (*support)->reject();
       }},
  };
}

// Built at program start, which hands over the scene function under the name "inspector"; nothing
// else here refers to it.
const TourScenes<InspectorTour> kInspector("inspector", inspectorScenes);

}  // namespace
}  // namespace zelk::testing
