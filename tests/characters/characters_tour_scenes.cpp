// The character workspace of a sample character (portrait, references,
// locks, notes, scope rows) in every section it builds, wide and narrow;
// its identity dialog, slot dialog and full-size portrait; and the deletion
// review listing two linked novels.
#include "core/async/launch.h"
#include "database/project/project_database.h"
#include "design_system/notice_host.h"
#include "features/character/application/create_character_service.h"
#include "features/character/presentation/character_deletion_review_dialog.h"
#include "features/character/presentation/character_design_sheet_layout.h"
#include "features/character/presentation/character_identity_dialog.h"
#include "features/character/presentation/character_image_box.h"
#include "features/character/presentation/character_portrait_viewer.h"
#include "features/character/presentation/character_poster.h"
#include "features/character/presentation/character_references_card.h"
#include "features/character/presentation/character_workspace_screen.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_size_choice.h"
#include "features/poster/presentation/poster_stack.h"
#include "project_store/persistence/project_session.h"
#include "shell/shell_tour_fixture.h"
#include "support/async/blocking_wait.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

namespace zelk::testing {
namespace {

// Images still decoding for the workspace's cards.
const TourLoading kCharacterImages("character images", [](QWidget* page) {
  // True means still loading. A hidden box is passed over and a failed one counts as settled, so a
  // picture that can't be loaded does not keep the page waiting.
  for (CharacterImageBox* box : page->findChildren<CharacterImageBox*>()) {
    if (box->isVisible() && !box->showsImage() && !box->failed()) return true;
  }
  return false;
});

// The poster's slots live in its canvas's graphics proxy, outside the tree.
const TourLoading kPosterImages("character poster images", [](QWidget* page) {
  for (CharacterPosterView* view : page->findChildren<CharacterPosterView*>()) {
    // A view without its poster yet is still loading. Without this test it would be dereferenced
    // as null on the next line.
    if (view->poster() == nullptr) return true;
    for (PosterImageSlot* slot : view->poster()->stack()->findChildren<PosterImageSlot*>()) {
      if (slot->isLoading()) return true;
    }
  }
  return false;
});

// Paints a simple figure with a caption on a gradient, saves it and hands the path back so that
// callers can store it straight away. The hue must be 0 to 359; the second stop lies 60 further
// round the circle, so a hue of 320 ends at 20.
QString paint(const QString& path, QSize size, int hue, const QString& caption) {
  // QImage::save does not create folders, so the folder has to exist before the picture is
  // written.
  QDir().mkpath(QFileInfo(path).path());
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor::fromHsv(hue, 90, 230));
  gradient.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 160, 90));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(QColor(255, 255, 255, 230));
  painter.setBrush(QColor(255, 255, 255, 60));
  // Head and body scale with the picture. At 600 by 800 the head is centred on (300, 264) with
  // radii 108 and 120, and the body starts at (180, 416) and measures 240 by 320.
  painter.drawEllipse(QPointF(size.width() / 2.0, size.height() * 0.33), size.width() * 0.18, size.width() * 0.2);
  painter.drawRoundedRect(QRectF(size.width() * 0.3, size.height() * 0.52, size.width() * 0.4, size.height() * 0.4), 30,
                          30);
  // The caption grows with the width, 33 points at 600 and 16 at 300. Widths under 180 would fall
  // below 10, which is the floor.
  painter.setFont(QFont(QString(), qMax(10, size.width() / 18), QFont::Bold));
  painter.drawText(image.rect().adjusted(8, 8, -8, -8), Qt::AlignBottom | Qt::AlignHCenter, caption);
  // The painter has to let go of the image before it is saved.
  painter.end();
  image.save(path);
  return path;
}

// What the scenes share. Characters are made when a scene first needs them and their ids are kept
// in the fields, so later scenes show the same rows. posterCharacter() adds to the character that
// character() made; only blankCharacter() makes a second one. The scene builders keep a pointer to
// this object, so it has to outlive them.
struct CharactersTour : ShellTour {
  // The sample character, made once per theme.
  QString character() {
    // A second run would create another character and insert the fixed ids ref-0 to ref-3 again.
    if (!m_character.isEmpty()) return m_character;
    const auto session = open(project);
    ProjectDatabase& database = session->database();
    m_character = CreateCharacterService(m_clock).create(database, session->package(), QStringLiteral("Ilse Varn"),
                                                         project);
    // Creating the character already wrote its row here and its identity profile, so both are
    // updated. The references, the canonical scope and the novel state are not part of creation
    // and are inserted further down.
    database.execute(QStringLiteral(
                         "UPDATE characters SET alias = 'The Salt Cartographer', age = 31, height_cm = 172.5, "
                         "gender = 'Female', hair = 'Ash blonde, braided', eyes = 'Grey', voice = 'Low and dry', "
                         "biography = 'Maps the salt roads her mother vanished on, one toll house at a time.' "
                         "WHERE asset_id = ?"),
                     {m_character});
    // A new profile has the face, hair, body and color locks on and the other three off, so this
    // turns on a fifth and leaves the weapon and accessory locks open.
    database.execute(QStringLiteral("UPDATE character_identity_profiles SET outfit_lock = 1, notes = "
                                    "'Keeps the compass scar hidden in every scene before chapter 12.' "
                                    "WHERE character_id = ?"),
                     {m_character});
    const QString assets = session->package().assetsDirectory();
    const QString portrait = paint(assets + QStringLiteral("/thumbnails/ilse.png"), {600, 800}, 200,
                                   QStringLiteral("ILSE"));
    // The portrait belongs to the asset row, which has the same id as the character.
    database.execute(QStringLiteral("UPDATE assets SET thumbnail_path = ? WHERE id = ?"), {portrait, m_character});
    int priority = 0;
    // The counter gives each reference its id, file name, hue and priority. The hues come out as
    // 20, 90, 160 and 230, which keeps the four pictures easy to tell apart.
    for (const char* type : {"Face", "Hair", "Full Body", "Pose"}) {
      const QString file = paint(assets + QStringLiteral("/character_references/ilse_%1.png").arg(priority),
                                 {300, 220}, 20 + priority * 70, QLatin1String(type));
      database.execute(QStringLiteral("INSERT INTO character_references (id, character_id, type, file_path, "
                                      "priority) VALUES (?, ?, ?, ?, ?)"),
                       {QStringLiteral("ref-%1").arg(priority), m_character, QString::fromLatin1(type), file, priority});
      ++priority;
    }
    database.execute(QStringLiteral("INSERT INTO character_canonical_scopes (character_id, identity, base_voice) "
                                    "VALUES (?, 'Last heir of the toll houses', 'Low and dry')"),
                     {m_character});
    database.execute(QStringLiteral("INSERT INTO character_novel_states (character_id, role, current_status, "
                                    "current_location) VALUES (?, 'Guide', 'Searching', 'Salt Roads')"),
                     {m_character});
    return m_character;
  }

  // The sample character's poster: every text and every slot filled.
  QString posterCharacter() {
    const QString id = character();
    // Has its own flag because the character may already exist, made for a sheet scene, without
    // any poster text or picture.
    if (m_posterFilled) return id;
    m_posterFilled = true;
    const std::shared_ptr<AssetPosterStore> store = container->read(assetPosterStoreProvider);
    const QString scratch = open(project)->package().root() + QStringLiteral("/tour-pictures/");
    const std::vector<std::pair<QString, QString>> fields{
        {"role", "Guide"},
        {"affiliation", "Toll House Guild"},
        {"tagline.portrait", "EVERY ROAD REMEMBERS WHO WALKED IT"},
        {"tagline.footer", "THE SALT ROADS \u00B7 CHARACTER SHEET 01"},
        {"palette.1.hex", "#D8C9A3"}, {"palette.2.hex", "#F1E6C8"}, {"palette.3.hex", "#8E9AA6"},
        {"palette.4.hex", "#E7C4A8"}, {"palette.5.hex", "#3F5A6B"}, {"palette.6.hex", "#6B4A33"},
        {"palette.7.hex", "#B8432F"}, {"palette.8.hex", "#9FA4A8"}, {"palette.9.hex", "#7FD1C7"},
        {"palette.9.label", "SALT GLASS"},
        {"accessory.1.name", "Brass compass"}, {"accessory.1.note", "Needle points to salt"},
        {"accessory.2.name", "Toll ledger"},   {"accessory.2.note", "Every crossing noted"},
        {"accessory.3.name", "Rope coil"},     {"accessory.3.note", "Braided hemp"},
        {"accessory.4.name", "Lantern"},       {"accessory.4.note", "Shuttered"},
        {"accessory.5.name", "Salt knife"},    {"accessory.5.note", "Bone handle"},
        {"accessory.6.name", "Map case"},      {"accessory.6.note", "Waxed leather"},
        {"closeup.1.label", "Compass scar"},   {"closeup.2.label", "Braid clasp"},
        {"closeup.3.label", "Ledger seal"},    {"closeup.4.label", "Boot tread"},
    };
    // Each write is waited for before the next begins, so the texts are stored by the time the
    // caller builds its screen.
    for (const auto& [key, text] : fields) blockingWait(store->setField(id, key, text));
    int hue = 0;
    for (const QString& slot : CharacterPoster::imageSlots()) {
      // The hue moves on by 19 before each use and only the value passed on is wrapped: the first
      // slot gets 19, the nineteenth 361 % 360 = 1. The caption is the part of the slot name after
      // its last dot, in capitals.
      const QString file = paint(scratch + slot + QStringLiteral(".png"), {320, 420}, (hue += 19) % 360,
                                 slot.section(QLatin1Char('.'), -1).toUpper());
      blockingWait(store->importImage(id, slot, file));
    }
    return id;
  }

  // A character with nothing but its name.
  QString blankCharacter() {
    // Kept apart from the sample character, so filling that one never adds anything to this one.
    if (!m_blank.isEmpty()) return m_blank;
    const auto session = open(project);
    m_blank = CreateCharacterService(m_clock).create(session->database(), session->package(),
                                                     QStringLiteral("New Character"), project);
    return m_blank;
  }

  // Returns a builder and does no work yet: the character is looked up or made only when the frame
  // is built. Without a member function in `which` the sample character is used.
  std::function<QWidget*()> workspace(const QString& section, QSize size, QString (CharactersTour::*which)() = nullptr) {
    return [this, section, size, which]() -> QWidget* {
      auto* frame = new QWidget;
      frame->setFixedSize(size);
      auto* layout = new QVBoxLayout(frame);
      layout->setContentsMargins(0, 0, 0, 0);
      const QString id = which != nullptr ? (this->*which)() : character();
      layout->addWidget(new CharacterWorkspaceScreen(*container, id, section));
      // Not added to the layout, so the workspace keeps the whole size of the frame.
      new NoticeHost(frame);
      return frame;
    };
  }

  QString m_character;
  QString m_blank;
  // Set before the poster is filled, and independent of m_character, which is set by the plain
  // sheet scenes too.
  bool m_posterFilled = false;
};

// The design sheet builds its lower cards in later turns of the event loop:
// shown once the last is in place.
bool workspaceShown(QWidget* root) {
  auto* screen = root->findChild<CharacterWorkspaceScreen*>();
  if (screen == nullptr) return false;
  // A section without a design sheet has nothing in this loop and goes on to the checks below.
  for (CharacterDesignSheetLayout* sheet : screen->findChildren<CharacterDesignSheetLayout*>()) {
    if (!sheet->isComplete()) return false;
  }
  // Both widgets are found by object name, and a name that no widget carries also gives null. If
  // the screen renames either of them, this check passes too early without any error.
  return screen->findChild<QWidget*>(QStringLiteral("character-workspace-loading")) == nullptr &&
         screen->findChild<QWidget*>(QStringLiteral("character-empty-state")) == nullptr;
}

// A fixed answer in place of a database lookup. The deletion scene waits for exactly two novel
// labels, so the number of ids here and the number there have to change together.
QCoro::Task<CharacterDeletionReview> twoLinkedNovels() {
  co_return CharacterDeletionReview{{QStringLiteral("kabut-di-lembah"), QStringLiteral("the-salt-roads")}};
}

// The loader is a local of the coroutine, so it stays alive for as long as the dialog is awaited.
// The QPointer turns null if the frame is deleted before the body runs.
QCoro::Task<void> askForDeletion(QPointer<QWidget> context) {
  const CharacterDeletionReviewDialog::Loader loader = twoLinkedNovels;
  co_await showCharacterDeletionReviewDialog(context.data(), loader);
}

// The pointer comes from a search and may be null. No dialog opens then, and the scene's ready
// check keeps answering false.
QCoro::Task<void> editIdentity(QPointer<CharacterWorkspaceScreen> screen) {
  if (screen) co_await screen->editIdentity();
}

QCoro::Task<void> addReference(QPointer<ReferencesCard> card) {
  if (card) co_await card->addReference();
}

// Ready once a dialog of `Dialog` is shown over the scene; `open` starts it.
template <class Dialog>
std::function<bool(QWidget*)> dialogShown(std::function<void(QWidget*)> open) {
  // A std::function may be copied on its way into the scene list. The shared flag makes all copies
  // agree on whether the dialog was already started.
  auto started = std::make_shared<bool>(false);
  return [open, started](QWidget* root) {
    // A dialog can be a top-level window itself or sit somewhere below one, so both are tried.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<Dialog*>(window); dialog != nullptr && dialog->isVisible()) return true;
      if (auto* dialog = window->findChild<Dialog*>(); dialog != nullptr && dialog->isVisible()) return true;
    }
    // The first check that finds the workspace complete starts the dialog and still answers false;
    // a later check finds the dialog on screen. The flag is set before the call so that a check
    // made while `open` is running can't start a second one.
    if (!*started && workspaceShown(root)) {
      *started = true;
      open(root);
    }
    return false;
  };
}

// Cleanup for the dialog scenes. Rejecting ends the dialogs as a cancel would, and draining the
// events afterwards lets the coroutines awaiting them run on before the next scene starts.
void closeDialogs() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
      if (dialog->isVisible()) dialog->reject();
    }
  }
  drainEvents();
}

// Each scene has a name, a builder, a check that says when it is ready and, where it leaves
// something behind, a cleanup. The list comes to 24: seven sections in two widths, four posters,
// the reading size, three dialogs over the sheet, the failed references and the deletion review.
std::vector<TourScene> characterScenes(CharactersTour& tour) {
  std::vector<TourScene> scenes;
  const QSize wide(1280, 860);
  const QSize narrow(720, 900);
  for (const char* section :
       {"Character Sheet", "Wardrobe", "Abilities", "Relations", "Notes", "Timeline", "Expressions Library"}) {
    // The section title becomes part of the scene name: "Expressions Library" gives
    // character-workspace-expressions-library, and the same with -narrow at the end.
    QString name = QStringLiteral("character-workspace-") + QString::fromLatin1(section).toLower().replace(' ', '-');
    scenes.push_back({name, tour.workspace(QLatin1String(section), wide), workspaceShown});
    scenes.push_back({name + QStringLiteral("-narrow"), tour.workspace(QLatin1String(section), narrow), workspaceShown});
  }
  // Each width shows the filled poster and, under the same name with -new, the poster of a
  // character that has only a name.
  for (const auto& [name, size] : {std::pair{QStringLiteral("character-poster"), wide},
                                   std::pair{QStringLiteral("character-poster-narrow"), narrow}}) {
    scenes.push_back({name, tour.workspace(QStringLiteral("Overview"), size, &CharactersTour::posterCharacter),
                      workspaceShown});
    scenes.push_back({name + QStringLiteral("-new"),
                      tour.workspace(QStringLiteral("Overview"), size, &CharactersTour::blankCharacter),
                      workspaceShown});
  }
  // The same poster one step closer, at reading size.
  scenes.push_back({QStringLiteral("character-poster-reading"),
                    tour.workspace(QStringLiteral("Overview"), wide, &CharactersTour::posterCharacter),
                    [](QWidget* root) {
                      // This check also acts: once the workspace is complete it switches the
                      // canvas to reading size and reports ready in the same call. Switching any
                      // earlier could reach a canvas that does not exist yet.
                      auto* canvas = root->findChild<PosterCanvas*>();
                      if (!workspaceShown(root) || canvas == nullptr) return false;
                      canvas->setReadingSize(true);
                      return true;
                    },
                    [] { PosterSizeChoice::instance().setPreferences(nullptr); }});
  scenes.push_back({"character-identity-dialog", tour.workspace(QStringLiteral("Character Sheet"), wide),
                    dialogShown<CharacterIdentityEditDialog>([](QWidget* root) {
                      // Launched and not waited for, because the coroutine ends only when the
                      // dialog closes. Waiting here would keep the ready check from ever
                      // returning.
                      async::launch(editIdentity(root->findChild<CharacterWorkspaceScreen*>()));
                    }),
                    closeDialogs});
  // The check accepts any visible QDialog, so this scene relies on the one before it having closed
  // its own.
  scenes.push_back({"character-reference-slot-dialog", tour.workspace(QStringLiteral("Character Sheet"), wide),
                    dialogShown<QDialog>([](QWidget* root) {
                      async::launch(addReference(root->findChild<ReferencesCard*>()));
                    }),
                    closeDialogs});
  // References that cannot be read: the card says so and offers Retry.
  const auto moveReferences = [&tour](const char* from, const char* to) {
    // The character has to exist before the table is renamed, since making it inserts rows into
    // character_references.
    tour.character();
    // SQL parameters can't stand for table names, so the names are put into the text. They come
    // only from the literals in the scene below.
    tour.open(tour.project)->database().execute(
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QLatin1String(from), QLatin1String(to)), {});
  };
  // The table is moved away before the screen is built, so its first read already fails. The
  // cleanup moves it back, because the next scene shows the same character from the same project.
  scenes.push_back({"character-references-failed",
                    [wide, moveReferences, build = tour.workspace(QStringLiteral("Character Sheet"), wide)] {
                      moveReferences("character_references", "character_references_away");
                      return build();
                    },
                    [](QWidget* root) {
                      auto* failure = root->findChild<QWidget*>(QStringLiteral("references-error"));
                      return workspaceShown(root) && failure != nullptr && failure->isVisible();
                    },
                    [moveReferences] { moveReferences("character_references_away", "character_references"); }});
  scenes.push_back({"character-portrait-viewer", tour.workspace(QStringLiteral("Character Sheet"), wide),
                    dialogShown<CharacterPortraitViewer>([](QWidget* root) {
                      // Opened through the button a user would press. If the button is missing
                      // nothing opens, and as the attempt counts as started it is not repeated.
                      if (auto* expand = root->findChild<QToolButton*>(QStringLiteral("portrait-expand"))) expand->click();
                    }),
                    closeDialogs});
  scenes.push_back({"character-deletion-review",
                    [] {
                      // There is no workspace here, and dialogShown() would wait for one before
                      // opening anything, so the builder starts the dialog itself.
                      auto* frame = new QWidget;
                      frame->setFixedSize(900, 600);
                      async::launch(askForDeletion(QPointer<QWidget>(frame)));
                      return frame;
                    },
                    [](QWidget* root) {
                      // The dialog can be visible before its loader has answered, so the scene
                      // also waits for the label of each linked novel.
                      auto* dialog = root->findChild<CharacterDeletionReviewDialog*>();
                      return dialog != nullptr && dialog->isVisible() &&
                             dialog->findChildren<QLabel*>(QStringLiteral("character-deletion-linked-novel")).size() ==
                                 2;
                    }});
  return scenes;
}

// Constructed during static initialisation. It passes on the function and not a finished list,
// because the scenes need a CharactersTour to refer to.
const TourScenes<CharactersTour> kCharacters("characters", characterScenes);

}  // namespace
}  // namespace zelk::testing
