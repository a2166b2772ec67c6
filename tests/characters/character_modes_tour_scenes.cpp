// The character's modes and loadouts: the "Wardrobe", "Weapons" and
// "Relations" sections over a character with two filled modes, wide and
// narrow; the modes still loading and failed to load; the loadout editor
// and its asset chooser; the notice of a write the database refused.
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "database/sql/sql_errors.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "features/character/application/create_character_service.h"
#include "features/character/presentation/character_workspace_screen.h"
#include "features/character_mode/application/character_mode_providers.h"
#include "features/character_mode/data/character_mode_repositories.h"
#include "features/character_mode/presentation/asset_picker.h"
#include "features/character_mode/presentation/loadout_editor_dialog.h"
#include "project_store/persistence/project_session.h"
#include "shell/shell_tour_fixture.h"
#include "support/async/held_provider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace zelk::testing {
namespace {

// The characters whose modes are still loading and whose modes failed to
// load; every other character's modes load as the app loads them.
struct HeldModeLoads {
  // The id stays empty until characterLoading() runs. The provider override compares it at load
  // time, so it can be filled in long after the override was built.
  QString held;
  QString failing;
  // The load of the held character awaits this completer's future and stays pending until the
  // tour's destructor releases it.
  HeldLoad<std::vector<CharacterMode>> hold;
};

// Stands in for the real loader when a read fails. The exception is thrown inside a coroutine, so
// the task stores it and the caller meets it on awaiting, not on calling.
QCoro::Task<std::vector<CharacterMode>> failedModesRead() {
  throw sql::SqliteException(
      266, QStringLiteral("disk I/O error"),
      QStringLiteral("SELECT * FROM \"character_modes\" WHERE \"character_id\" = ? ORDER BY \"name\""));
  // Not reached, yet needed: this keyword makes the function a coroutine. Without it the throw
  // would leave the call itself instead of travelling in the task.
  co_return {};
}

// Replaces the modes provider for the whole container. The lambda holds its own shared pointer to
// the ids, so it sees characters that are chosen after the container exists.
ProviderOverride modeLoadsOf(std::shared_ptr<HeldModeLoads> loads) {
  return characterModesProvider.overrideWith([loads](Ref ref, QString characterId) {
    if (characterId == loads->held) return awaitHeldValue(loads->hold.completer.future());
    if (characterId == loads->failing) return failedModesRead();
    // The moves come last because both comparisons above still read characterId.
    return loadCharacterModes(std::move(ref), std::move(characterId));
  });
}

// Adds characters with prepared modes to the shell fixture, and builders for the workspace
// pictures. Characters are created only when a builder runs, and most are kept by id so that later
// pictures reuse them.
struct CharacterModesTour : ShellTour {
  // Delegates so that one HeldModeLoads reaches both the override given to the base class and
  // m_loads; two separate objects would leave the override blind to the ids set below.
  CharacterModesTour() : CharacterModesTour(std::make_shared<HeldModeLoads>()) {}
  // The base class is initialised first and copies the pointer into the override, so moving it
  // into m_loads afterwards is in order.
  explicit CharacterModesTour(std::shared_ptr<HeldModeLoads> loads)
      : ShellTour({modeLoadsOf(loads)}), m_loads(std::move(loads)) {}
  // Releases the pending load and lets its continuation run while the base class is still whole,
  // since this body runs before the base destructor.
  ~CharacterModesTour() override {
    m_loads->hold.release();
    drainEvents();
  }

  // A character whose modes are still on their way.
  QString characterLoading() {
    // Created on the first call and reused by the narrow picture. The id is stored before the
    // workspace screen is constructed, so the screen's load already finds it held.
    if (m_loads->held.isEmpty()) m_loads->held = plainCharacter(QStringLiteral("Maren Holt"));
    return m_loads->held;
  }
  // A character whose modes could not be read.
  QString characterFailing() {
    // Kept like the held id, so both sizes of the failed picture show one character and every load
    // of its modes throws.
    if (m_loads->failing.isEmpty()) m_loads->failing = plainCharacter(QStringLiteral("Tobin Ashe"));
    return m_loads->failing;
  }
  // Creates a character through the application's own service and adds nothing to it. The local
  // session is held for as long as its database and package are in use.
  QString plainCharacter(const QString& name) {
    const auto session = open(project);
    return CreateCharacterService(m_clock).create(session->database(), session->package(), name, project);
  }

  // The sample character with its modes, made once per theme.
  QString character() {
    // Later pictures stop here. The asset ids below are fixed, so the seeding must not run a
    // second time against the same project.
    if (!m_modesCharacter.isEmpty()) return m_modesCharacter;
    const auto session = open(project);
    ProjectDatabase& database = session->database();
    m_modesCharacter = CreateCharacterService(m_clock).create(database, session->package(),
                                                              QStringLiteral("Ilse Varn"), project);
    // Nine of these fill the base mode and the dress goes to the festival mode. The ring, charm,
    // ledger and lens take no slot and remain as further accessories in the project.
    const struct {
      const char* id;
      const char* name;
      const char* type;
    } gear[] = {{"tour-coat", "Salt-stained Greatcoat", "wardrobe"}, {"tour-cuirass", "Toll-house Cuirass", "armor"},
                {"tour-saber", "Cartographer's Saber", "weapon"},    {"tour-pistol", "Flint Pistol", "weapon"},
                {"tour-compass", "Brass Compass", "accessory"},      {"tour-braid", "Travel Braid", "hair_variant"},
                {"tour-maps", "Oilskin Map Case", "prop"},           {"tour-mule", "Grey Mule", "vehicle"},
                {"tour-gull", "Harbour Gull", "creature"},           {"tour-dress", "Festival Dress", "wardrobe"},
                {"tour-ring", "Signet of the Toll House", "accessory"}, {"tour-charm", "Tide-glass Charm", "accessory"},
                {"tour-ledger", "Salt Ledger", "accessory"},          {"tour-lens", "Surveyor's Lens", "accessory"}};
    for (const auto& item : gear) {
      database.assetDao().createStandaloneAsset(QLatin1String(item.id), project, QLatin1String(item.type),
                                                QLatin1String(item.name), m_clock.now());
    }
    CharacterModeRepositoryImpl modes(database);
    // Relies on character creation having made a mode already, because front() on an empty list is
    // undefined.
    const QString base = modes.getModes(m_modesCharacter).front().id;
    // The returned id is what the later setSlot() calls use to address this second mode.
    const QString festival =
        modes.createMode(m_modesCharacter, QStringLiteral("Festival Night"), project, m_clock.now());
    CharacterLoadoutRepositoryImpl loadouts(database);
    // Each entry takes a different slot, so the base mode's loadout has nine slots filled with one
    // asset each.
    const std::pair<const char*, LoadoutSlot> baseLoadout[] = {
        {"tour-coat", LoadoutSlot::wardrobe},       {"tour-cuirass", LoadoutSlot::armor},
        {"tour-saber", LoadoutSlot::primaryWeapon}, {"tour-pistol", LoadoutSlot::secondaryWeapon},
        {"tour-compass", LoadoutSlot::accessory},   {"tour-braid", LoadoutSlot::hairVariant},
        {"tour-maps", LoadoutSlot::carriedItem},    {"tour-mule", LoadoutSlot::vehicle},
        {"tour-gull", LoadoutSlot::companion}};
    for (const auto& [asset, slot] : baseLoadout) {
      // The oilskin map case is the one carried item and is stored with 3; the other eight entries
      // are stored with 1.
      loadouts.setSlot(QLatin1String(asset), base, slot == LoadoutSlot::carriedItem ? 3 : 1, slot);
    }
    loadouts.setSlot(QStringLiteral("tour-dress"), festival, 1, LoadoutSlot::wardrobe);
    // The compass also sits in the base mode, so one asset belongs to two loadouts at once.
    loadouts.setSlot(QStringLiteral("tour-compass"), festival, 1, LoadoutSlot::accessory);
    // Only the path is recorded here; this fixture writes no image to it.
    CharacterModeReferenceRepository(database).add(QStringLiteral("/studio/ilse/greatcoat_turnaround.png"), base);
    // Begins with an override that inherits and then sets two locks. The hair lock, which the
    // failure scenes turn, is left as inheriting() made it.
    CharacterModeIdentityOverride identity = CharacterModeIdentityOverride::inheriting(base);
    identity.faceLock = true;
    identity.weaponLock = false;
    CharacterModeIdentityRepository(database).saveOverride(identity);
    return m_modesCharacter;
  }

  // A second character whose every mode was removed.
  QString characterWithoutModes() {
    // Unlike the other characters this one is not remembered, so the wide and the narrow empty
    // pictures each create their own.
    const auto session = open(project);
    ProjectDatabase& database = session->database();
    const QString id =
        CreateCharacterService(m_clock).create(database, session->package(), QStringLiteral("Wren"), project);
    // Creation gives a character a mode by itself, as character() relies on, so the rows have to
    // be removed afterwards to reach the empty state.
    database.execute(QStringLiteral("DELETE FROM character_modes WHERE character_id = ?"), {id});
    return id;
  }

  // Returns a builder rather than a widget: nothing is created until the tour calls it. An empty
  // `which` means the sample character. The builder captures this, so the tour has to outlive its
  // scenes.
  std::function<QWidget*()> workspace(const QString& section, QSize size,
                                      std::function<QString(CharacterModesTour&)> which = {}) {
    return [this, section, size, which]() -> QWidget* {
      auto* frame = new QWidget;
      frame->setFixedSize(size);
      auto* layout = new QVBoxLayout(frame);
      // Without margins the screen fills the frame, and the picture has exactly the requested
      // size.
      layout->setContentsMargins(0, 0, 0, 0);
      // The character is made while the arguments are evaluated, so its data is complete before
      // the screen starts loading.
      layout->addWidget(new CharacterWorkspaceScreen(*container, which ? which(*this) : character(), section));
      new NoticeHost(frame);
      return frame;
    };
  }

  // Empty means the sample character has not been made yet.
  QString m_modesCharacter;
  // Shared with the provider override, which reads the ids that the methods above write.
  std::shared_ptr<HeldModeLoads> m_loads;
};

// Ready once the section shows a mode's loadout, scrolled to the top of
// the picture.
bool loadoutShown(QWidget* root) {
  // This check is repeated until it returns true, and it also moves the scroll bar, so it may need
  // several passes before the picture is ready.
  auto* card = root->findChild<QWidget*>(QStringLiteral("mode-loadout-card"));
  if (card == nullptr || !card->isVisible() ||
      root->findChild<QWidget*>(QStringLiteral("mode-loadout-heading")) == nullptr) {
    return false;
  }
  auto* section = root->findChild<QWidget*>(QStringLiteral("character-mode-section"));
  // Climbs from the section to the nearest enclosing scroll area. A missing section skips the loop
  // and ends in false below.
  for (QWidget* up = section; up != nullptr; up = up->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
      // Leaves 8 pixels above the section but stays within the scroll range. With the section at
      // 500 and a maximum of 400, the target is min(492, 400) = 400; aiming for 492 would never
      // match the bar's clamped value, and the scene would never be ready.
      const int top = std::min(section->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8,
                               scroll->verticalScrollBar()->maximum());
      if (scroll->verticalScrollBar()->value() == top) return true;
      // Reports not ready after moving, so the picture waits for a later pass that finds the bar
      // already in place.
      scroll->verticalScrollBar()->setValue(top);
      return false;
    }
  }
  // Reached without a scroll area around the section; there is nothing to align, so its existence
  // is enough.
  return section != nullptr;
}

// Finds the visible loadout editor, whether it is a top-level window itself or sits inside one.
// Returns null while there is none, which the scenes use to tell how far they have got.
LoadoutEditorDialog* shownEditor() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* editor = qobject_cast<LoadoutEditorDialog*>(window);
    if (editor == nullptr) editor = window->findChild<LoadoutEditorDialog*>();
    if (editor != nullptr && editor->isVisible()) return editor;
  }
  return nullptr;
}

// A dialog of the section (`dialog` names it) opened by `open` once the
// section shows, its field filled with `text`.
TourScene modeDialog(CharacterModesTour& tour, const char* name, const char* dialog,
                     std::function<void(QWidget*)> open, const QString& text) {
  // The lambda keeps `dialog` as a bare pointer, so callers must pass a string that outlives the
  // scene, such as a literal.
  return {QString::fromLatin1(name), tour.workspace(QStringLiteral("Weapons"), {1280, 860}),
          [dialog, open, text](QWidget* root) {
            if (!loadoutShown(root)) return false;
            auto* shown = root->findChild<QDialog*>(QLatin1String(dialog));
            if (shown == nullptr || !shown->isVisible()) {
              // Opens only when no such dialog exists. One that exists but is still hidden is
              // waited for, so repeated checks do not stack up dialogs.
              if (shown == nullptr) open(root);
              return false;
            }
            auto* field = shown->findChild<QLineEdit*>();
            // Writes only a differing text, so further checks do not set the field again. A dialog
            // without a line edit counts as ready as it is.
            if (field != nullptr && field->text() != text) field->setText(text);
            return true;
          },
          [] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
              // Rejecting closes the dialog without accepting what was typed, so the picture's
              // text is not submitted.
              if (auto* shown = qobject_cast<QDialog*>(window); shown != nullptr && shown->isVisible()) shown->reject();
            }
            drainEvents();
          }};
}

std::vector<TourScene> characterModeScenes(CharacterModesTour& tour) {
  std::vector<TourScene> scenes;
  for (const char* section : {"Wardrobe", "Weapons", "Relations"}) {
    // "Wardrobe" becomes "character-modes-wardrobe", and the narrow picture adds "-narrow" to
    // that.
    const QString name = QStringLiteral("character-modes-") + QString::fromLatin1(section).toLower();
    scenes.push_back({name, tour.workspace(QLatin1String(section), {1280, 860}), loadoutShown});
    scenes.push_back({name + QStringLiteral("-narrow"), tour.workspace(QLatin1String(section), {720, 900}),
                      loadoutShown});
  }
  scenes.push_back({"character-modes-loadout-editor", tour.workspace(QStringLiteral("Wardrobe"), {1280, 860}),
                    [](QWidget* root) {
                      // Asked first, because the editor appears only on a pass after the click
                      // below. Until then each pass waits for the loadout, then for a usable edit
                      // button.
                      if (shownEditor() != nullptr) return true;
                      if (!loadoutShown(root)) return false;
                      auto* edit = root->findChild<QPushButton*>(QStringLiteral("mode-loadout-edit"));
                      if (edit != nullptr && edit->isVisible() && edit->isEnabled()) edit->click();
                      return false;
                    },
                    [] {
                      if (LoadoutEditorDialog* editor = shownEditor()) editor->reject();
                      drainEvents();
                    }});
  // Builds a readiness check from an object name. The inner lambda copies the pointer, which leads
  // to a literal, so it stays valid after this function returns.
  const auto shows = [](const char* key) {
    return [key](QWidget* root) {
      auto* shown = root->findChild<QWidget*>(QLatin1String(key));
      return shown != nullptr && shown->isVisible();
    };
  };
  // The member function pointer converts to the std::function that workspace() expects and is
  // called with the tour when the picture is built.
  scenes.push_back({"character-modes-empty",
                    tour.workspace(QStringLiteral("Weapons"), {1280, 860}, &CharacterModesTour::characterWithoutModes),
                    shows("mode-empty-state")});
  scenes.push_back({"character-modes-empty-narrow",
                    tour.workspace(QStringLiteral("Weapons"), {720, 900}, &CharacterModesTour::characterWithoutModes),
                    shows("mode-empty-state")});
  // modeDialog() calls this only once the loadout is shown. The button is used without a null
  // check, so it must exist by then.
  scenes.push_back(modeDialog(
      tour, "character-modes-add-reference", "add-mode-reference-dialog",
      [](QWidget* root) { root->findChild<QToolButton*>(QStringLiteral("mode-reference-add"))->click(); },
      QStringLiteral("/studio/ilse/festival_turnaround.png")));
  scenes.push_back(modeDialog(
      tour, "character-modes-create-mode", "create-mode-dialog",
      [](QWidget* root) {
        auto* combo = root->findChild<QComboBox*>(QStringLiteral("character-mode-combo"));
        // Qt emits activated() for a user's choice, not for an index set by code, so the signal is
        // sent by hand with the index of the matching entry.
        Q_EMIT combo->activated(combo->findText(QStringLiteral("+ Create Mode")));
      },
      QStringLiteral("Harbour Watch")));
  // The modes on their way and failed to load, in the section's place.
  const struct {
    const char* name;
    const char* shown;
    // A member pointer rather than an id, so that neither character is created while the scene
    // list is being put together.
    QString (CharacterModesTour::*which)();
  } states[] = {{"character-modes-loading", "mode-loading", &CharacterModesTour::characterLoading},
                {"character-modes-failed", "mode-error", &CharacterModesTour::characterFailing}};
  for (const auto& state : states) {
    scenes.push_back({QString::fromLatin1(state.name),
                      tour.workspace(QStringLiteral("Weapons"), {1280, 860}, state.which), shows(state.shown)});
    scenes.push_back({QString::fromLatin1(state.name) + QStringLiteral("-narrow"),
                      tour.workspace(QStringLiteral("Weapons"), {720, 900}, state.which), shows(state.shown)});
  }
  // The loadout editor's chooser for the accessory slot, over the editor.
  scenes.push_back({"character-modes-asset-picker", tour.workspace(QStringLiteral("Wardrobe"), {1280, 860}),
                    [](QWidget* root) {
                      // Works backwards through the steps: a visible chooser ends it, a visible
                      // editor opens the chooser, and otherwise the edit button is clicked. The
                      // chooser has to be tested first because the editor is still visible beneath
                      // it.
                      for (QWidget* window : QApplication::topLevelWidgets()) {
                        if (window->objectName() == QLatin1String("asset-chooser") && window->isVisible()) {
                          return window->findChild<AssetPicker*>() != nullptr;
                        }
                      }
                      if (LoadoutEditorDialog* editor = shownEditor()) {
                        // A chooser that exists but is not visible yet is left to appear; asking
                        // again would open another one.
                        if (editor->findChild<QDialog*>(QStringLiteral("asset-chooser")) == nullptr) {
                          editor->choose(LoadoutSlot::accessory);
                        }
                        return false;
                      }
                      if (!loadoutShown(root)) return false;
                      auto* edit = root->findChild<QPushButton*>(QStringLiteral("mode-loadout-edit"));
                      if (edit != nullptr && edit->isVisible() && edit->isEnabled()) edit->click();
                      return false;
                    },
                    [] {
                      // Closes in the reverse order of opening. The chooser belongs to the editor,
                      // so it goes first and its events are drained before the editor is rejected.
                      for (QWidget* window : QApplication::topLevelWidgets()) {
                        if (window->objectName() == QLatin1String("asset-chooser") && window->isVisible()) {
                          qobject_cast<QDialog*>(window)->reject();
                        }
                      }
                      drainEvents();
                      if (LoadoutEditorDialog* editor = shownEditor()) editor->reject();
                      drainEvents();
                    }});
  // A lock turned while the project's database refuses writes (its file
  // became read-only): the switch stays as stored and the notice says why.
  for (const QSize size : {QSize(1280, 860), QSize(720, 900)}) {
    // Each size gets its own flag. It is shared so that copies of the readiness function agree on
    // whether the lock was already turned.
    auto turned = std::make_shared<bool>(false);
    scenes.push_back(
        {size.width() > 1000 ? QStringLiteral("character-modes-failure-notice")
                             : QStringLiteral("character-modes-failure-notice-narrow"),
         tour.workspace(QStringLiteral("Weapons"), size),
         [&tour, turned](QWidget* root) {
           if (!loadoutShown(root)) return false;
           // The click must happen once only: this check runs repeatedly, and a second click would
           // turn the lock again.
           if (!*turned) {
             auto* row = root->findChild<QWidget*>(QStringLiteral("mode-override-Hair Lock"));
             if (row == nullptr) return false;
             *turned = true;
             // SQLite applies query_only to a single connection, so this has to be the one the
             // screen writes through. It is set before the click, and the scene's cleanup turns it
             // off so that later writes can succeed.
             tour.open(tour.project)->database().execute(QStringLiteral("PRAGMA query_only = ON"));
             row->findChild<QCheckBox*>()->click();
             return false;
           }
           auto* notice = root->findChild<ZelkNotice*>();
           return notice != nullptr && notice->isVisible();
         },
         [&tour] { tour.open(tour.project)->database().execute(QStringLiteral("PRAGMA query_only = OFF")); }});
  }
  return scenes;
}

// A namespace-scope object, so it is constructed at program start, before any tour runs, with the
// group's name and the function that lists its scenes.
const TourScenes<CharacterModesTour> kCharacterModes("character_modes", characterModeScenes);

}  // namespace
}  // namespace zelk::testing
