// The story workspace over a sample novel: the wide, compact and narrow
// writer, the draft recovery panel, the save error banner, focus mode, and
// the tools: snapshots, the lore menu, novel search, quick references and
// the export section.
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "features/story/data/story_repository_impl.h"
#include "features/story/presentation/story_structure_title_dialog.h"
#include "features/story/presentation/story_tool_panels.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "shell/shell_tour_fixture.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/tour/tour_scenes.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace zelk::testing {
namespace {

using namespace std::chrono_literals;

// Seeds a sample novel into a temporary project database and lists the scenes that show it in a
// framed story workspace. Each scene pairs a builder, which makes a new screen from the fixture's
// inputs, with a check that also drives the screen: it clicks, types or advances fake time, then
// returns false until the wanted state is reached. The checks are therefore written to be called
// repeatedly, and guard actions that must not happen twice. Scenes that open dialogs add a cleanup
// step that rejects them. One fixture serves the whole list, so its database and timers are shared
// between scenes.
QCoro::Task<QString> noId() { co_return QString(); }
// The entity is taken by value so the coroutine frame owns it; a reference could dangle once the
// caller's temporary is gone.
QCoro::Task<LoreEntityRef> madeLore(LoreEntityRef entity) { co_return entity; }

// A story screen's last save can still be finishing on a worker after the
// fixture is gone; the timers it reschedules on outlive every fixture.
FakeTimerSource& tourTimers() {
  // A function-local static is built on the first call and lives until program exit. Advancing it
  // in one scene also moves timers that an earlier screen left on it.
  static FakeTimerSource timers;
  return timers;
}

// Member order matters. The databases take their paths from `dir`, so it must be constructed
// first, and reverse destruction closes both databases before the directory is removed.
struct StoryTour : TourFixture {
  QTemporaryDir dir;
  SystemClock clock;
  // A reference to the shared source, not an own copy, so destroying the fixture leaves the timers
  // alive.
  FakeTimerSource& timers = tourTimers();
  ProjectDatabase database{dir.path() + QStringLiteral("/project.db")};
  ProjectDatabase broken{dir.path() + QStringLiteral("/broken.db")};
  int journals = 0;

  // Rows go in parents first: story, chapters, scenes, then the beats and cast that name those
  // scenes. Several checks depend on the exact counts seeded here, so changing the sample means
  // changing them too.
  StoryTour() {
    auto exec = [this](const QString& sql, const std::vector<sql::SqlValue>& params) { database.execute(sql, params); };
    exec(QStringLiteral("INSERT INTO stories (asset_id, project_id, title, synopsis, genre) VALUES "
                        "('novel', 'p1', 'Lintang Senja di Pelabuhan Garam', '', 'Fantasi')"),
         {});
    // The titles hold a dash outside ASCII, which is why they are converted with fromUtf8 below.
    const char* const chapters[][2] = {{"ch1", "Bab 1 — Kabut Pagi"}, {"ch2", "Bab 2 — Jalan Garam"},
                                       {"ch3", "Bab 3 — Menara Suar"}};
    int order = 0;
    for (const auto& [id, title] : chapters) {
      // chapter_number counts from 1 and sort_order from 0: "ch1" gets 1 and 0, "ch3" gets 3 and
      // 2.
      exec(QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number, sort_order) "
                          "VALUES (?, 'novel', ?, ?, ?)"),
           {QString::fromUtf8(id), QString::fromUtf8(title), order + 1, order});
      ++order;
    }
    // The title of "sc2" contains tags and an ampersand, so a widget that interprets rich text
    // would show bold and italic words instead of the literal characters.
    const char* const scenes[][3] = {{"sc1", "ch1", "Ilse tiba di dermaga"},
                                     {"sc2", "ch1", "Pedagang lentera <b>Ash</b> & <i>Ember</i>"},
                                     {"sc3", "ch2", "Karavan di tengah badai"},
                                     {"sc4", "ch3", "Cahaya yang padam"}};
    order = 0;
    for (const auto& [id, chapter, title] : scenes) {
      // sort_order runs on across chapters, while scene_number is 1 for every row. "sc3", the
      // first scene of "ch2", therefore gets sort_order 2, not 0.
      exec(QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, sort_order, "
                          "created_at, updated_at) VALUES (?, 'novel', ?, ?, 1, ?, 0, 0)"),
           {QString::fromUtf8(id), QString::fromUtf8(chapter), QString::fromUtf8(title), order++});
    }
    // Only "sc1" gets a saved draft. It must be there before the snapshots below are captured from
    // it, and it must not end in "Ombak.", because the autosave scenes use that ending to tell
    // whether they have typed yet.
    repository()->saveSceneDraft(
        QStringLiteral("sc1"),
        QStringLiteral("Kabut masih menggantung di atas dermaga ketika Ilse Varn turun dari perahu. Bau garam dan "
                       "tali basah memenuhi udara.\n\nDi ujung jalan, lentera-lentera pedagang mulai dinyalakan "
                       "satu per satu, seolah menyambut seseorang yang sudah lama ditunggu."));
    // Each beat contains "garam", once with a capital, which is also the word the novel search
    // scene looks for.
    const char* const beats[][2] = {{"sc1", "Ilse menawar garam di dermaga"},
                                    {"sc3", "Garam tumpah dari gerobak"},
                                    {"sc3", "Badai garam menutup jalan"}};
    order = 0;
    for (const auto& [scene, content] : beats) {
      // One counter gives both the id and the order, so the two beats of "sc3" become "beat1" and
      // "beat2" with sort_order 1 and 2.
      exec(QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) "
                          "VALUES (?, ?, 'action', ?, ?)"),
           {QStringLiteral("beat%1").arg(order), QString::fromUtf8(scene), QString::fromUtf8(content), order});
      ++order;
    }
    // Ilse has every profile column filled, while Orren's personality, gender and skin are empty,
    // so both full and partly blank profiles are on hand.
    exec(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name, biography, personality, gender, "
                        "age, hair, eyes, skin) VALUES "
                        "('ilse', 'p1', 'Ilse Varn', 'Pengintai jalan garam yang kembali setelah sepuluh tahun.', "
                        "'Waspada, keras kepala', 'perempuan', 29, 'hitam, dikepang', 'kelabu', 'sawo matang'), "
                        "('orren', 'p1', 'Orren Dal', 'Kepala serikat garam.', '', '', 54, 'putih', 'cokelat', '')"),
         {});
    // Two characters are linked to "sc1"; the quick reference scene is ready only when it counts
    // exactly two.
    exec(QStringLiteral("INSERT INTO scene_characters (id, scene_id, character_id, role, sort_order) VALUES "
                        "('q1', 'sc1', 'ilse', 'Protagonis', 0), ('q2', 'sc1', 'orren', 'Lawan', 1)"),
         {});
    const auto stories = repository();
    // Three snapshots of the same draft under different labels. The versions scene waits for
    // exactly three.
    for (const char* label : {"Draf pertama", "Sebelum revisi dialog", "Versi editor"}) {
      stories->captureSceneDraftSnapshot(QStringLiteral("sc1"), QString::fromUtf8(label));
    }
    exec(QStringLiteral("INSERT INTO stories (asset_id, project_id, title, synopsis, genre) VALUES "
                        "('kosong', 'p1', 'Novel Tanpa Bab', '', '')"),
         {});
    // A project whose chapter table cannot be read: the tree's load fails.
    broken.execute(QStringLiteral("INSERT INTO stories (asset_id, project_id, title, synopsis, genre) VALUES "
                                  "('novel', 'p1', 'Lintang Senja di Pelabuhan Garam', '', '')"),
                   {});
    // Dropped after the story row is in, so the story itself still exists and only reading its
    // chapters fails.
    broken.execute(QStringLiteral("DROP TABLE story_chapters"), {});
  }

  // Each call makes a new repository over the same database, so whatever one screen saves through
  // it remains for screens built later.
  std::shared_ptr<StoryRepositoryImpl> repository() {
    return std::make_shared<StoryRepositoryImpl>(database, QStringLiteral("p1"), clock);
  }

  // Each screen closes its journal when it goes, so each gets its own.
  std::shared_ptr<DurableDraftJournal> journal() {
    // The counter is raised before use, so the first folder is "journal-1". Separate folders also
    // keep drafts staged for one screen from turning up in another.
    return std::make_shared<DurableDraftJournal>(dir.path() + QStringLiteral("/journal-%1").arg(++journals));
  }

  // The common starting point for the screens. Scenes change single fields on the returned value
  // before building, so an override stays within its own scene, and each call uses up a new
  // journal folder.
  StoryWorkspaceInputs inputs() {
    StoryWorkspaceInputs in;
    in.storyId = QStringLiteral("novel");
    in.repository = repository();
    in.draftJournal = journal();
    // `timers` is a reference, so this is the address of the static source and stays valid after
    // the fixture is destroyed.
    in.timers = &timers;
    in.clock = &clock;
    // Creation is stubbed with an empty id, so the add prompts can be opened without writing a
    // chapter or scene to the shared database.
    in.createChapter = [](int, QString) { return noId(); };
    in.createScene = [](QString, int, QString) { return noId(); };
    return in;
  }
};

// The unreachable co_return is what makes this a coroutine. The exception is then stored in the
// task and raised where the save is awaited; without it, the call itself would throw.
QCoro::Task<void> failingSave(QString, QString) {
  throw StateError(QStringLiteral("database or disk is full"));
  co_return;
}

// The gate for most checks. The scenes start without choosing a scene themselves, so this waits
// for the screen to have selected one. A true result also proves the screen exists, which is why
// callers use it afterwards without a null check.
bool sceneSelected(QWidget* root) {
  auto* screen = root->findChild<StoryWorkspaceScreen*>();
  return screen != nullptr && screen->selectedSceneId().has_value();
}

// Two names begin with "Ar", the text the lore menu scene types, and "Varn Hollow" has those
// letters only inside a word. The second entry has no description.
std::vector<LoreEntityRef> tourLore() {
  return {{QStringLiteral("e1"), QStringLiteral("Arven Keep"), QStringLiteral("environment"),
           QStringLiteral("Benteng batu di ujung utara jalan garam, dijaga serikat sejak perang pertama.")},
          {QStringLiteral("e2"), QStringLiteral("Arsip Menara Suar"), QStringLiteral("bible:lore"), QString()},
          {QStringLiteral("e3"), QStringLiteral("Varn Hollow"), QStringLiteral("faction"),
           QStringLiteral("Keluarga pengintai.")}};
}

// A writer tool opened once the first scene is selected.
TourScene writerTool(StoryTour& tour, const char* name, const QString& tool,
                     std::function<bool(StoryWorkspaceScreen*)> ready) {
  return {QString::fromLatin1(name),
          [&tour] { return inFrame(new StoryWorkspaceScreen(tour.inputs()), QSize(1360, 820)); },
          [tool, ready](QWidget* root) {
            if (!sceneSelected(root)) return false;
            auto* screen = root->findChild<StoryWorkspaceScreen*>();
            // This runs on every pass, so it toggles only when another tool or none is open; a
            // second toggle would close the tool again.
            if (screen->openWriterTool() != tool) screen->toggleWriterTool(tool);
            return ready(screen);
          }};
}

// findChildren returns descendants only, so a dialog is found through its parent. A dialog nested
// in another can be met twice, since the outer one is a top-level widget as well; the visibility
// test skips it once it has been rejected.
void rejectStoryDialogs() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    for (QDialog* dialog : window->findChildren<QDialog*>()) {
      if (dialog->isVisible()) dialog->reject();
    }
  }
}

// The chapter tree's "+ Add …" line clicked: its title prompt over the writer.
TourScene titlePrompt(StoryTour& tour, const char* name, const QString& line) {
  // The builder and the check are separate closures, so the flag they share lives on the heap. The
  // builder resets it, which lets the scene be built again.
  auto clicked = std::make_shared<bool>(false);
  return {QString::fromLatin1(name),
          [&tour, clicked] {
            *clicked = false;
            return inFrame(new StoryWorkspaceScreen(tour.inputs()), QSize(1360, 820));
          },
          [line, clicked](QWidget* root) {
            if (!sceneSelected(root)) return false;
            auto* screen = root->findChild<StoryWorkspaceScreen*>();
            // Checked before any click, so the pass after a successful click ends here.
            if (auto* prompt = screen->findChild<StoryStructureTitleDialog*>(); prompt != nullptr && prompt->isVisible()) {
              return true;
            }
            auto* tree = root->findChild<QTreeWidget*>(QStringLiteral("story-chapter-tree"));
            // Stops at the first matching line, so repeated lines with the same text cause one
            // click. If the line is not there yet, the flag stays false and the next pass searches
            // again.
            for (QTreeWidgetItemIterator it(tree); *it && !*clicked; ++it) {
              if ((*it)->text(0) == line) {
                *clicked = true;
                // Emitting the signal reaches its handlers without a mouse event, so the line need
                // not be scrolled into view. The flag is set first because directly connected
                // handlers run inside this call.
                Q_EMIT tree->itemClicked(*it, 0);
              }
            }
            return false;
          },
          rejectStoryDialogs};
}

// The chapter tree's message (the label keyed `key`), once the tree shows it
// and `message` begins it.
TourScene treeMessage(const char* name, std::function<StoryWorkspaceInputs()> inputs, const QString& message,
                      const QString& key = QStringLiteral("story-tree-message")) {
  // `inputs` is called when the scene is built, not when the list is made, so each build gets its
  // own journal.
  return {QString::fromLatin1(name), [inputs] { return inFrame(new StoryWorkspaceScreen(inputs()), QSize(1360, 820)); },
          [message, key](QWidget* root) {
            // Waits for the label alone. A story without chapters, or one that failed to load, has
            // no scene to select, so sceneSelected would not fit here.
            auto* label = root->findChild<QLabel*>(key);
            return label != nullptr && label->isVisible() && label->text().startsWith(message);
          }};
}

// A writer prompt (snapshot label, retention, novel search) opened over the
// selected scene, its field filled.
TourScene writerPrompt(StoryTour& tour, const char* name, void (StoryWorkspaceScreen::*prompt)(), const QString& text,
                       QSize size = QSize(1360, 820)) {
  return {QString::fromLatin1(name),
          [&tour, size] { return inFrame(new StoryWorkspaceScreen(tour.inputs()), size); },
          [prompt, text](QWidget* root) {
            if (!sceneSelected(root)) return false;
            auto* screen = root->findChild<StoryWorkspaceScreen*>();
            auto* dialog = screen->findChild<StoryPromptDialog*>();
            // Opening and filling happen on separate passes: this one opens the prompt and returns
            // false, and a later pass finds the visible dialog and sets its text.
            if (dialog == nullptr || !dialog->isVisible()) {
              (screen->*prompt)();
              return false;
            }
            // Set only when it differs, so later passes do not disturb the field.
            if (dialog->field()->text() != text) dialog->field()->setText(text);
            return true;
          },
          rejectStoryDialogs};
}

// Focus mode entered with its toggle once a scene is selected.
bool focusEntered(QWidget* root) {
  if (!sceneSelected(root)) return false;
  auto* screen = root->findChild<StoryWorkspaceScreen*>();
  // Clicked only while focus is off, because a second click on the toggle would leave focus mode.
  if (!screen->isFocusActive()) root->findChild<QPushButton*>(QStringLiteral("focus_toggle"))->click();
  return screen->isFocusActive();
}

TourScene writer(StoryTour& tour, const char* name, QSize size) {
  return {QString::fromLatin1(name), [&tour, size] { return inFrame(new StoryWorkspaceScreen(tour.inputs()), size); },
          sceneSelected};
}

// The closures hold `tour` by reference, so the fixture must outlive the returned list.
std::vector<TourScene> storyScenes(StoryTour& tour) {
  return {
      writer(tour, "workspace-centre-story-wide", QSize(1360, 820)),
      writer(tour, "workspace-centre-story-compact", QSize(1000, 700)),
      writer(tour, "workspace-centre-story-900x700", QSize(900, 700)),
      writer(tour, "workspace-centre-story-narrow", QSize(620, 900)),
      {"workspace-centre-story-recovery",
       [&tour] {
         StoryWorkspaceInputs in = tour.inputs();
         // Staged and waited for before the screen is built, so the draft is already on disk when
         // the screen looks for pending ones. "sc2" has no saved draft of its own.
         blockingWait(in.draftJournal->stage(QStringLiteral("sc2"),
                                             QStringLiteral("Pedagang itu menatap lentera di tangan Ilse terlalu lama.")));
         // A JSON file cut off in the middle, for a scene id that is not in the sample, next to
         // the intact draft staged above.
         fs::writeFileSynced(in.draftJournal->folder() + QStringLiteral("/sc9.json"), QByteArray("{\"scene"));
         return inFrame(new StoryWorkspaceScreen(std::move(in)), QSize(1360, 820));
       },
       [](QWidget* root) {
         auto* screen = root->findChild<StoryWorkspaceScreen*>();
         // Two entries means that the damaged file is counted along with the good draft.
         return sceneSelected(root) && screen->pendingDrafts().size() == 2;
       }},
      {"workspace-centre-story-error-banner",
       [&tour] {
         StoryWorkspaceInputs in = tour.inputs();
         // The only input that differs from the saved scene further down: the same typing and
         // timing end in a failed save here.
         in.saveDraft = failingSave;
         return inFrame(new StoryWorkspaceScreen(std::move(in)), QSize(1360, 820));
       },
       [&tour](QWidget* root) {
         if (!sceneSelected(root)) return false;
         auto* editor = root->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
         // The draft first ends in "ditunggu.", so the first pass types the extra word. Later
         // passes see the new ending and only advance time.
         if (!editor->toPlainText().endsWith(QStringLiteral("Ombak."))) {
           // Key clicks insert at the cursor, so it must be at the end for the ending test above
           // to hold on the next pass.
           editor->moveCursor(QTextCursor::End);
           QTest::keyClicks(editor, QStringLiteral(" Ombak."));
         }
         // Fake time moves only when advanced. Each pass adds 1500 ms, so three passes give 4500
         // ms, and work that finishes between passes is picked up by a later check.
         tour.timers.advance(1500ms);
         return root->findChild<QWidget*>(QStringLiteral("autosave_error_banner"))->isVisible();
       }},
      {"workspace-centre-story-cast",
       [&tour] {
         StoryWorkspaceInputs in = tour.inputs();
         in.section = QStringLiteral("Cast");
         in.onOpenCharacter = [](const QString&) {};
         // A coroutine without captures that takes the id by value, so nothing it uses depends on
         // the closure or the caller still being alive.
         in.loadCast = [](QString storyId) -> QCoro::Task<std::vector<StoryCastEntry>> {
           std::vector<StoryCastEntry> cast;
           cast.push_back({QStringLiteral("ilse"), QStringLiteral("Ilse Varn"),
                           NarrativeAssignment(storyId, QStringLiteral("ilse"), {NarrativeRole::protagonist},
                                               NarrativeImportance::major),
                           QStringLiteral("Pengintai jalan garam yang kembali ke pelabuhan setelah sepuluh tahun."),
                           QStringLiteral("Waspada, keras kepala, diam-diam setia")});
           // Two roles at once and an empty last text.
           cast.push_back({QStringLiteral("orren"), QStringLiteral("Orren Dal"),
                           NarrativeAssignment(storyId, QStringLiteral("orren"),
                                               {NarrativeRole::antagonist, NarrativeRole::supporting},
                                               NarrativeImportance::supporting),
                           QStringLiteral("Kepala serikat garam."), QString()});
           // The barest entry: no roles or importance given and both texts empty. "wren" has no
           // row in the characters table, as this list does not come from the database.
           cast.push_back({QStringLiteral("wren"), QStringLiteral("Wren"),
                           NarrativeAssignment(storyId, QStringLiteral("wren")), QString(), QString()});
           co_return cast;
         };
         return inFrame(new StoryWorkspaceScreen(std::move(in)), QSize(1000, 700));
       },
       [](QWidget* root) {
         auto* screen = root->findChild<StoryWorkspaceScreen*>();
         // Tests that a cast was loaded, not that it has members. Scene selection is not waited
         // for.
         return screen != nullptr && screen->cast().has_value();
       }},
      titlePrompt(tour, "workspace-centre-story-new-chapter", QStringLiteral("+ Add Chapter")),
      titlePrompt(tour, "workspace-centre-story-new-scene", QStringLiteral("+ Add Scene")),
      {"workspace-centre-story-saved",
       [&tour] { return inFrame(new StoryWorkspaceScreen(tour.inputs()), QSize(1360, 820)); },
       [&tour](QWidget* root) {
         if (!sceneSelected(root)) return false;
         auto* screen = root->findChild<StoryWorkspaceScreen*>();
         auto* editor = root->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
         // Keeps repeated passes from adding the word again; the text grows once and then only the
         // timers move.
         if (!editor->toPlainText().endsWith(QStringLiteral("Ombak."))) {
           editor->moveCursor(QTextCursor::End);
           QTest::keyClicks(editor, QStringLiteral(" Ombak."));
         }
         tour.timers.advance(1500ms);
         return screen->saveState().phase() == DraftSavePhase::saved;
       }},
      {"workspace-centre-story-focus-narrow",
       [&tour] { return inFrame(new StoryWorkspaceScreen(tour.inputs()), QSize(620, 900)); },
       focusEntered},
      {"workspace-centre-story-focus",
       [&tour] { return inFrame(new StoryWorkspaceScreen(tour.inputs()), QSize(1360, 820)); },
       focusEntered},
      {"workspace-centre-story-versions",
       [&tour] { return inFrame(new StoryWorkspaceScreen(tour.inputs()), QSize(1000, 700)); },
       [](QWidget* root) {
         if (!sceneSelected(root)) return false;
         auto* screen = root->findChild<StoryWorkspaceScreen*>();
         // Switched only after a scene is selected, unlike the scenes that set `section` in their
         // inputs. The same value is set again on each pass until the three seeded snapshots are
         // listed.
         screen->setSection(QStringLiteral("Versions"));
         return screen->snapshots().size() == 3;
       }},
      {"workspace-centre-story-lore-menu",
       [&tour] {
         StoryWorkspaceInputs in = tour.inputs();
         in.loadLoreCatalog = tourLore;
         // The stub returns the typed name with a fixed id and leaves the other fields empty;
         // nothing is stored.
         in.createLoreEntity = [](QString name) { return madeLore(LoreEntityRef{QStringLiteral("n"), name, {}, {}}); };
         return inFrame(new StoryWorkspaceScreen(std::move(in)), QSize(1360, 820));
       },
       [](QWidget* root) {
         if (!sceneSelected(root)) return false;
         auto* screen = root->findChild<StoryWorkspaceScreen*>();
         auto* editor = root->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
         // Typed into a scene without a draft: the sample scene stays as it is.
         if (screen->selectedSceneId() != QStringLiteral("sc2")) {
           // Returns false after switching, so typing starts on a later pass, once "sc2" is the
           // selected scene.
           screen->selectScene(QStringLiteral("sc2"), QStringLiteral("Pedagang lentera ") + tourHostileName());
           return false;
         }
         if (!screen->isLoreMenuShown()) {
           editor->moveCursor(QTextCursor::End);
           // The link is left open after "[[Ar", which gives the menu a partial name to match
           // against the sample lore.
           QTest::keyClicks(editor, QStringLiteral("Ilse berjalan menuju [[Ar"));
         }
         return screen->isLoreMenuShown();
       }},
      writerTool(tour, "workspace-centre-story-search", QStringLiteral("Novel search"),
                 [](StoryWorkspaceScreen* screen) {
                   // Started only while there are no results. An empty result counts as a result,
                   // so a search that finds nothing is not repeated and the scene never becomes
                   // ready.
                   if (!screen->searchResults()) screen->runNovelSearch(QStringLiteral("garam"));
                   return screen->searchResults().has_value() && !screen->searchResults()->empty();
                 }),
      writerTool(tour, "workspace-centre-story-quick-refs", QStringLiteral("Character quick ref"),
                 [](StoryWorkspaceScreen* screen) { return screen->quickRefs().size() == 2; }),
      treeMessage(
          "workspace-centre-story-tree-empty",
          [&tour] {
            StoryWorkspaceInputs in = tour.inputs();
            // The seeded story without chapters. Both creation callbacks are cleared as well, so
            // this screen has no way to add any.
            in.storyId = QStringLiteral("kosong");
            in.createChapter = {};
            in.createScene = {};
            return in;
          },
          QStringLiteral("Belum ada chapter atau scene.")),
      treeMessage(
          "workspace-centre-story-tree-failed",
          [&tour] {
            StoryWorkspaceInputs in = tour.inputs();
            // The story id stays "novel", which exists in the second database too, so the failure
            // comes from the dropped chapter table and not from an unknown story.
            in.repository = std::make_shared<StoryRepositoryImpl>(tour.broken, QStringLiteral("p1"), tour.clock);
            return in;
          },
          QStringLiteral("Struktur story tidak dapat dimuat: "), QStringLiteral("story-tree-error-message")),
      writerPrompt(tour, "workspace-centre-story-snapshot-record", &StoryWorkspaceScreen::promptSnapshot,
                   QStringLiteral("Sebelum badai")),
      writerPrompt(tour, "workspace-centre-story-snapshot-retention", &StoryWorkspaceScreen::promptRetention,
                   QStringLiteral("5")),
      writerPrompt(tour, "workspace-centre-story-search-query", &StoryWorkspaceScreen::promptNovelSearch,
                   QStringLiteral("garam")),
      writerPrompt(tour, "workspace-centre-story-search-query-narrow", &StoryWorkspaceScreen::promptNovelSearch,
                   QStringLiteral("garam"), QSize(620, 900)),
      {"workspace-centre-story-lore-links",
       [&tour] {
         StoryWorkspaceInputs in = tour.inputs();
         // This scene passes no check of its own, so nothing here waits for a scene to be
         // selected.
         in.section = QStringLiteral("Lore Links");
         in.onSelectSection = [](const QString&) {};
         return inFrame(new StoryWorkspaceScreen(std::move(in)), QSize(1000, 700));
       }},
      {"workspace-centre-story-export",
       [&tour] {
         StoryWorkspaceInputs in = tour.inputs();
         in.section = QStringLiteral("Export");
         // Paths inside the temporary directory, so anything written there goes away with the
         // fixture.
         in.exportDirectory = tour.dir.path() + QStringLiteral("/exports");
         in.packageRoot = tour.dir.path();
         in.exportWorkspace = [](QString, WorkspaceExportOptions, QString) -> QCoro::Task<QString> { co_return {}; };
         // Returns no path, as if no archive had been picked. The export and import callbacks
         // beside it are stubs that finish with empty results and touch no files.
         in.pickImportArchive = [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
         in.importWorkspace = [](QString, WorkspaceImportOptions, std::shared_ptr<const WorkspaceArchivePreflight>)
             -> QCoro::Task<WorkspaceRestoreResult> { co_return WorkspaceRestoreResult{}; };
         return inFrame(new StoryWorkspaceScreen(std::move(in)), QSize(1000, 700));
       },
       [](QWidget* root) { return root->findChild<QWidget*>(QStringLiteral("export-novel-workspace")) != nullptr; }},
  };
}

// Passes the function, not a finished list, so no scene is made until there is a StoryTour to give
// it.
const TourScenes<StoryTour> kStory("story", storyScenes);

}  // namespace
}  // namespace zelk::testing
