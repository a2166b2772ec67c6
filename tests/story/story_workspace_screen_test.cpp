// The story workspace offscreen over a real database and draft journal with
// fake timers: layouts, the chapter tree, editing with autosave, the save
// state, draft recovery, closing, and focus mode.
#include "core/async/completer.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "database/project/project_database.h"
#include "database/sql/transaction.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "features/story/data/story_repository_impl.h"
#include "features/story/domain/focus_writing_session.h"
#include "features/story/presentation/reading_text_edit.h"
#include "features/story/presentation/story_structure_title_dialog.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "story/story_fixture.h"
#include "support/answer_question.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/async/wait_until.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace zelk::testing {
namespace {

using namespace std::chrono_literals;

// Wraps an id that is already known in a task, so that createChapter and createScene can insert
// their row at once and still return what the screen awaits. The id is taken by value and so lives
// in the coroutine's own frame.
QCoro::Task<QString> readyId(QString id) { co_return id; }

// One screen at a time runs over the fixture's database, a journal in the test's folder,
// hand-moved timers and a standing clock. Screen and test share one journal object. The screen's
// final save closes that object, so a second open in the same test needs closeScreen() first,
// which waits for the closing and lets journal() build a fresh one over the same files.
class StoryScreenTest : public StoryDatabaseTest {
 protected:
  // The base set-up goes first: addStory and the repository work on the database that it provides.
  // Chapters and scenes are left to the tests, since several of them need a story without any.
  void SetUp() override {
    StoryDatabaseTest::SetUp();
    addStory(QStringLiteral("s1"), QStringLiteral("Langit Utara"));
    repository = std::make_shared<StoryRepositoryImpl>(database, kProject, clock);
  }
  // The screen has to go while the fixture is whole. Its final save runs through save(), which
  // uses `saves`, `failSaves` and `gate`. These are declared after `screen`, so plain member
  // destruction would end them first. The last drain lets queued work run while its targets still
  // exist.
  void TearDown() override {
    closeScreen();
    drainEvents();
  }
  // Closes the screen and waits until its final save closed the journal.
  void closeScreen() {
    // Without a screen there is no final save to wait for. A test that resets the screen itself
    // therefore leaves TearDown with nothing to wait for here.
    if (!screen) return;
    screen.reset();
    // The assertion returns from this helper alone, not from the test that called it. After a
    // time-out the failure is recorded and the test goes on with the old journal still in place.
    ASSERT_TRUE(waitUntil([&] { return journalClosed(); }));
    // Dropping the closed journal is what makes a later inputs() work: journal() then builds a new
    // one that reads the entries left on disk.
    m_journal.reset();
  }
  // Learns the state by trying: an open journal accepts a stage, a closed one answers with
  // StateError. No journal at all counts as closed. Other exceptions pass through to the test
  // instead of being read as closed.
  bool journalClosed() {
    if (!m_journal) return true;
    try {
      // The probe is acknowledged at once, so an open journal that is polled many times does not
      // keep it as a pending draft beside the scenes under test.
      blockingWait(m_journal->stage(QStringLiteral("probe"), QStringLiteral("x")));
      blockingWait(m_journal->acknowledge(QStringLiteral("probe")));
      return false;
    } catch (const StateError&) {
      return true;
    }
  }

  // Built on first use, so a test may stage entries before it opens the screen, and the screen
  // then finds them in the same journal object. That is how the recovery tests stand in for an
  // earlier session.
  std::shared_ptr<DurableDraftJournal> journal() {
    if (!m_journal) m_journal = std::make_shared<DurableDraftJournal>(journalFolder());
    return m_journal;
  }
  QString journalFolder() const { return dir.path() + QStringLiteral("/recovery/draft-journal"); }

  // The complete set of inputs over the fixture's own objects; tests change single fields before
  // opening. Timers and clock are passed as plain pointers and the callbacks capture the fixture,
  // so the screen must not outlive it. With `canAdd` false the two create callbacks stay unset,
  // and an empty story then shows its message.
  StoryWorkspaceInputs inputs(bool canAdd = true) {
    StoryWorkspaceInputs in;
    in.storyId = QStringLiteral("s1");
    in.repository = repository;
    in.draftJournal = journal();
    in.timers = &timers;
    in.clock = &clock;
    in.saveDraft = [this](QString sceneId, QString content) { return save(std::move(sceneId), std::move(content)); };
    if (canAdd) {
      in.createChapter = [this](int number, QString title) {
        // The id is made from the proposed number so that a test can look the row up: the third
        // chapter becomes c-new-3. It is added with 30 as its last argument, well above the 0 and
        // 1 that tests give their own chapters.
        const QString id = QStringLiteral("c-new-%1").arg(number);
        addChapter(id, QStringLiteral("s1"), title, number * 10);
        return readyId(id);
      };
      in.createScene = [this](QString chapterId, int number, QString title) {
        const QString id = QStringLiteral("n-new-%1").arg(number);
        addScene(id, QStringLiteral("s1"), chapterId, title, number * 10);
        return readyId(id);
      };
    }
    return in;
  }

  // Stands in for the real save in four steps: note the call, wait at the gate if there is one,
  // fail if told to, store. The parameters are taken by value because the coroutine may be
  // suspended long after its caller has returned.
  QCoro::Task<void> save(QString sceneId, QString content) {
    // Noted before the gate and before a failure, so the list counts saves begun, not saves
    // stored. Tests rely on this to know that a save is waiting at the gate.
    saves << sceneId + QLatin1Char(':') + content;
    if (gate) {
      // The future is kept in the coroutine's frame, so the waiting save does not depend on the
      // optional `gate` staying engaged; a test may reset or replace it later.
      const SharedFuture<void> opened = gate->future();
      co_await opened;
    }
    // Read after the gate, so what counts is the flag's value when the save goes on, not when it
    // began.
    if (failSaves) throw StateError(QStringLiteral("disk full"));
    repository->saveSceneDraft(sceneId, content);
    co_return;
  }

  // Shows the screen and drains events, so the tree is loaded and a scene selected before the test
  // goes on; the test about early typing builds its screen by hand for that reason. The fixture
  // keeps ownership, and the returned pointer ends with closeScreen() or screen.reset().
  StoryWorkspaceScreen* open(StoryWorkspaceInputs in, QSize size = QSize(1280, 800)) {
    screen = std::make_unique<StoryWorkspaceScreen>(std::move(in));
    screen->resize(size);
    screen->show();
    drainEvents();
    return screen.get();
  }

  // Searches all descendants by object name and type. A missing name or a wrong type gives null,
  // so tests assert the result where the widget's presence is itself in question.
  template <typename T>
  T* find(const QString& name) {
    return screen->findChild<T*>(name);
  }
  QPlainTextEdit* editor() { return find<QPlainTextEdit>(QStringLiteral("scene-draft-editor")); }
  QString label(const QString& name) {
    auto* l = find<QLabel>(name);
    // A missing label has to differ from an empty one: the autosave label of an untouched draft is
    // expected to exist with no text.
    return l ? l->text() : QStringLiteral("<none>");
  }
  // The iterator walks depth first, parent before children, and takes collapsed items too. The
  // result is the order on screen: a chapter, its "+ Add Scene" line, its scenes, then the next
  // chapter.
  QStringList treeLines() {
    QStringList lines;
    auto* tree = find<QTreeWidget>(QStringLiteral("story-chapter-tree"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) lines << (*it)->text(0);
    return lines;
  }
  void clickTreeLine(const QString& text) {
    auto* tree = find<QTreeWidget>(QStringLiteral("story-chapter-tree"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      if ((*it)->text(0) == text) {
        // The signal is emitted directly, so the line need not be scrolled into view. The loop
        // ends right after it, because handling the click may rebuild the tree and leave the
        // iterator on a deleted item. Of several lines with equal text, such as "+ Add Scene", the
        // first one is taken.
        Q_EMIT tree->itemClicked(*it, 0);
        drainEvents();
        return;
      }
    }
    ADD_FAILURE() << "no tree line " << text.toStdString();
  }
  // Sends real key events, so the text passes through the editor's own key handling and lands at
  // the cursor. Over a loaded draft, tests move the cursor to the end first.
  void type(const QString& text) {
    QTest::keyClicks(editor(), text);
    drainEvents();
  }
  // Lets debounce periods pass until `done` holds: staging runs on a worker,
  // so the debounce starts a few turns after the keystroke.
  bool saveUntil(const std::function<bool()>& done) {
    // Time moves on at every poll, not just once. A debounce that starts late, after the worker
    // has staged the text, is still passed by a later round. This moves the timers alone: `clock`
    // stands still, which is why the saved label can be checked as 03:04.
    return waitUntil([&] {
      timers.advance(1500ms);
      return done();
    });
  }
  // The journal's text of a scene, or "-". Tests wait for the staging of the
  // last keystroke before time passes, as the debounce does in real time.
  QString staged(const QString& scene) {
    for (const PendingDraftEntry& e : entries()) {
      if (e.sceneId == scene) return e.content;
    }
    // A dash rather than an empty string, because an emptied scene is staged with empty text and
    // must be told from a scene with no entry.
    return QStringLiteral("-");
  }
  std::vector<PendingDraftEntry> entries() { return blockingWait(journal()->pendingEntries()); }
  // The placeholder separates a scene without a stored draft from one whose stored draft is empty;
  // the cleared-scene test depends on that difference.
  QString draft(const QString& scene) { return repository->getSceneDraft(scene).value_or(QStringLiteral("<none>")); }
  // Matches the whole caption and gives null when no button has it. The recovery test uses the
  // null to show that an unreadable entry offers no restore.
  QPushButton* buttonIn(QWidget* parent, const QString& text) {
    for (QPushButton* b : parent->findChildren<QPushButton*>()) {
      if (b->text() == text) return b;
    }
    return nullptr;
  }
  // For tests that open many screens over one database: a second call of twoScenes() would add the
  // ids c1, a and b again.
  void twoScenesOnce() {
    if (!m_scenesAdded) twoScenes();
    m_scenesAdded = true;
  }
  bool m_scenesAdded = false;
  // Scene a, "Pelabuhan", comes first, so it is the one selected when a screen opens without a
  // remembered scene. Most tests count on a being open and on b, "Menara", being the one to switch
  // to.
  void twoScenes() {
    addChapter(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Bab Satu"));
    addScene(QStringLiteral("a"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("Pelabuhan"), 0);
    addScene(QStringLiteral("b"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("Menara"), 1);
  }

  // Timers, repository and journal are declared before the screen and so outlive it even if it is
  // still there at destruction. The members after `screen` do not, which is what TearDown takes
  // care of.
  FakeTimerSource timers;
  std::shared_ptr<StoryRepositoryImpl> repository;
  std::shared_ptr<DurableDraftJournal> m_journal;
  std::unique_ptr<StoryWorkspaceScreen> screen;
  // One entry per call of save(), as "scene:text", in the order the saves began.
  QStringList saves;
  bool failSaves = false;
  // While engaged, a save waits until the test completes it; while empty, saves run straight
  // through. It holds a save in mid-flight so that the test can type or change scene meanwhile.
  std::optional<Completer<void>> gate;
};

TEST(StoryWriterLayoutTable, ChoosesByAvailableSizeAndCountsEditorLines) {
  struct Case {
    int width;
    std::optional<int> height;
    bool focus;
    StoryWriterLayout expected;
  };
  // The wide layout needs at least 880 by 480 and no focus mode. One pixel less on either side
  // gives the scrolling one. So does an unknown height, even at a width of 2000, and so does focus
  // mode, even at 1600 by 1000.
  const std::vector<Case> cases{
      {880, 480, false, StoryWriterLayout::wide},      {879, 480, false, StoryWriterLayout::scrolling},
      {880, 479, false, StoryWriterLayout::scrolling}, {2000, std::nullopt, false, StoryWriterLayout::scrolling},
      {1600, 1000, true, StoryWriterLayout::scrolling}};
  for (const Case& c : cases) {
    EXPECT_EQ(StoryWorkspaceScreen::chooseLayout(c.width, c.height, c.focus), c.expected) << c.width;
  }
  // The values pin both ends of the range: 498 is the first height with 8 lines, and 918 already
  // gives 28, which 2000 does not exceed. Between the two, 420 pixels bring 20 more lines, about
  // one for each 21 pixels.
  const std::vector<std::pair<int, int>> lines{{497, 7}, {498, 8}, {918, 28}, {2000, 28}};
  for (const auto& [height, expected] : lines) {
    EXPECT_EQ(StoryWorkspaceScreen::editorLinesForWindowHeight(height), expected) << height;
  }
  // A run of spaces or a line break separates words once, so "satu  dua", a break and "tiga" make
  // 3, and a text of blanks makes 0.
  EXPECT_EQ(StoryWorkspaceScreen::wordCount(QStringLiteral("satu  dua\ntiga")), 3);
  EXPECT_EQ(StoryWorkspaceScreen::wordCount(QStringLiteral("    ")), 0);
}

TEST_F(StoryScreenTest, WideWriterWidthsFollowTheCompactEdgeAndToolsToggle) {
  twoScenes();
  open(inputs(), QSize(1199, 700));
  EXPECT_EQ(screen->objectName(), QStringLiteral("story-s1"));
  EXPECT_EQ(screen->layout(), StoryWriterLayout::wide);
  auto* search = find<QPushButton>(QStringLiteral("writer-tool-Novel search"));
  ASSERT_NE(search, nullptr);
  // A tool is opened before anything is measured, since the tool panel is hidden while none is
  // open.
  search->click();
  EXPECT_EQ(screen->openWriterTool(), QStringLiteral("Novel search"));
  EXPECT_TRUE(search->isChecked());
  EXPECT_EQ(find<QWidget>(QStringLiteral("story-chapters-panel"))->width(), 230);
  EXPECT_EQ(find<QWidget>(QStringLiteral("story-tool-panel"))->width(), 260);
  // One pixel across the edge: at 1199 the panels are 230 and 260 wide, at 1200 they are 270 and
  // 320. The open tool stays open through the resize.
  screen->resize(1200, 700);
  drainEvents();
  EXPECT_EQ(find<QWidget>(QStringLiteral("story-chapters-panel"))->width(), 270);
  EXPECT_EQ(find<QWidget>(QStringLiteral("story-tool-panel"))->width(), 320);
  // Opening a second tool replaces the first and releases its button. A second click on the open
  // tool closes it and hides the panel.
  find<QPushButton>(QStringLiteral("writer-tool-Character quick ref"))->click();
  EXPECT_EQ(screen->openWriterTool(), QStringLiteral("Character quick ref"));
  EXPECT_FALSE(search->isChecked());
  find<QPushButton>(QStringLiteral("writer-tool-Character quick ref"))->click();
  EXPECT_FALSE(screen->openWriterTool().has_value());
  EXPECT_FALSE(find<QWidget>(QStringLiteral("story-tool-panel"))->isVisible());
  // 879 is one pixel below the least width of the wide layout, so an open screen has to change its
  // layout on a resize, not just at opening.
  screen->resize(879, 700);
  drainEvents();
  EXPECT_EQ(screen->layout(), StoryWriterLayout::scrolling);
}

// The focus toggle keeps its whole label beside any story title, in the
// window sizes the writer is shown in, in and out of focus.
TEST_F(StoryScreenTest, TheFocusToggleKeepsItsWholeLabelBesideAnyTitle) {
  const QStringList titles{QStringLiteral("Langit Utara"),
                           QStringLiteral("Pelayaran Terakhir Menuju Pulau Garam di Ujung Selatan Nusantara"),
                           QStringLiteral("PelayaranTerakhirMenujuPulauGaramDiUjungSelatanNusantara")};
  // Three titles, three sizes and both focus states make 18 screens. The titles are a short one, a
  // long one that can break at spaces and a long one that cannot.
  for (const QString& title : titles) {
    // Written to the database before the screen opens, so that each screen meets the title as
    // stored data.
    exec(QStringLiteral("UPDATE stories SET title = ? WHERE asset_id = 's1'"), {title});
    for (const QSize size : {QSize(900, 700), QSize(620, 900), QSize(1199, 700)}) {
      for (const bool focus : {false, true}) {
        SCOPED_TRACE(QStringLiteral("%1 at %2x%3%4")
                         .arg(title)
                         .arg(size.width())
                         .arg(size.height())
                         .arg(focus ? QStringLiteral(" in focus") : QString())
                         .toStdString());
        twoScenesOnce();
        open(inputs(), size);
        auto* toggle = find<QPushButton>(QStringLiteral("focus_toggle"));
        ASSERT_NE(toggle, nullptr);
        if (focus) {
          toggle->click();
          drainEvents();
        }
        // A button narrower than its size hint would cut its label. The hint is read after the
        // click, because the label is a different one in focus mode.
        EXPECT_GE(toggle->width(), toggle->sizeHint().width()) << toggle->text().toStdString();
        // Full width is not enough, as a long title could push the whole button past the edge. Its
        // rectangle is mapped to the screen's coordinates and has to lie inside.
        const QRect shown(toggle->mapTo(screen.get(), QPoint(0, 0)), toggle->size());
        EXPECT_TRUE(screen->rect().contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width();
        closeScreen();
      }
    }
  }
}

// The first chapter is left without scenes on purpose: the selection has to pass over "Prolog" and
// take "Fajar" from the second chapter, not stop at the first chapter and select nothing.
TEST_F(StoryScreenTest, TreeSelectsTheFirstSceneOfTheFirstChapterThatHasScenes) {
  addChapter(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Prolog"), 0);
  addChapter(QStringLiteral("c2"), QStringLiteral("s1"), QStringLiteral("Bab Dua"), 1);
  addScene(QStringLiteral("x"), QStringLiteral("s1"), QStringLiteral("c2"), QStringLiteral("Fajar"));
  open(inputs());
  EXPECT_EQ(label(QStringLiteral("story-title")), QStringLiteral("Story Bible — Langit Utara"));
  EXPECT_EQ(treeLines(), (QStringList{"Prolog", "+ Add Scene", "Bab Dua", "+ Add Scene", "Fajar", "+ Add Chapter"}));
  EXPECT_EQ(screen->selectedSceneId(), QStringLiteral("x"));
  EXPECT_EQ(label(QStringLiteral("scene-editor-heading")), QStringLiteral("Editing — Fajar"));
}

// A tree that cannot be read is a failure with its cause and a way to read it
// again, never the look of a story without chapters; Retry reads it anew.
TEST_F(StoryScreenTest, ATreeThatCannotBeReadShowsItsFailureAndRetryLoadsIt) {
  addChapter(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Prolog"), 0);
  addScene(QStringLiteral("x"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("Fajar"));
  // Renaming the table makes the read fail with a real database error while its rows are kept, so
  // renaming it back restores the very same story for the retry.
  exec(QStringLiteral("ALTER TABLE story_chapters RENAME TO story_chapters_away"));
  open(inputs());
  // This widget, and the retry button below, are looked up once and used after both retries. The
  // test therefore also needs the screen to keep them, not replace them with each attempt.
  auto* failure = find<QWidget>(QStringLiteral("story-tree-error"));
  ASSERT_NE(failure, nullptr);
  EXPECT_TRUE(failure->isVisible());
  EXPECT_TRUE(label(QStringLiteral("story-tree-error-message")).startsWith(QStringLiteral("Struktur story tidak dapat dimuat: ")))
      << label(QStringLiteral("story-tree-error-message")).toStdString();
  EXPECT_FALSE(find<QWidget>(QStringLiteral("story-chapter-tree"))->isVisible());
  EXPECT_FALSE(find<QWidget>(QStringLiteral("story-tree-message"))->isVisible());
  EXPECT_FALSE(screen->selectedSceneId().has_value());

  // Still unreadable: the failure stays, with the retry still there.
  auto* retry = find<QPushButton>(QStringLiteral("story-tree-error-retry"));
  ASSERT_NE(retry, nullptr);
  retry->click();
  drainEvents();
  EXPECT_TRUE(failure->isVisible());

  exec(QStringLiteral("ALTER TABLE story_chapters_away RENAME TO story_chapters"));
  retry->click();
  drainEvents();
  EXPECT_FALSE(failure->isVisible());
  EXPECT_TRUE(find<QWidget>(QStringLiteral("story-chapter-tree"))->isVisible());
  EXPECT_EQ(treeLines(), (QStringList{"Prolog", "+ Add Scene", "Fajar", "+ Add Chapter"}));
  EXPECT_EQ(screen->selectedSceneId(), QStringLiteral("x"));
}

// The scene an earlier screen of the story had open is opened again while the
// story holds it; the editor tells each scene it opens, clicked or chosen.
TEST_F(StoryScreenTest, TheSceneLastOpenIsOpenedAgainWhileTheStoryHoldsIt) {
  twoScenes();
  // A remembered scene that exists is opened. One that the story no longer holds, or none at all,
  // falls back to the first scene, a.
  const struct {
    std::optional<QString> last;
    const char* opened;
  } cases[] = {
      {QStringLiteral("b"), "b"},
      {QStringLiteral("gone"), "a"},
      {std::nullopt, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last.value_or(QStringLiteral("<none>")).toStdString());
    QStringList told;
    StoryWorkspaceInputs in = inputs();
    // The callbacks refer to this round's case and list, which is sound because closeScreen() ends
    // the screen within the same round.
    in.lastOpenScene = [&c] { return c.last; };
    in.sceneOpened = [&told](const QString& sceneId) { told << sceneId; };
    open(std::move(in));
    ASSERT_TRUE(waitUntil([&] { return screen->selectedSceneId().has_value(); }));
    EXPECT_EQ(screen->selectedSceneId(), QString::fromUtf8(c.opened));
    // The automatic selection is reported too, and just once, before any click.
    EXPECT_EQ(told, QStringList{QString::fromUtf8(c.opened)});
    // Compares the characters, not the pointers, by way of std::string. The click goes to the
    // scene that is not open, so it counts as a second opening.
    clickTreeLine(c.opened == std::string("a") ? QStringLiteral("Menara") : QStringLiteral("Pelabuhan"));
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(told.back(), screen->selectedSceneId());
    closeScreen();
  }
}

// The selected scene's line is one block on the raised surface; its indent
// keeps the panel's colour instead of a block of its own beside it.
TEST_F(StoryScreenTest, TheSelectedSceneIsOneRaisedBlockWithItsIndentLeftBare) {
  twoScenes();
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    // The theme context is shared by the whole process, so the theme is set before the screen is
    // built and put back after the loop; otherwise later tests would run in the dark theme.
    ZelkThemeContext::instance().apply(dark ? ZelkTheme::dark() : ZelkTheme::light());
    open(inputs());
    ASSERT_EQ(screen->selectedSceneId(), QStringLiteral("a"));
    auto* tree = find<QTreeWidget>(QStringLiteral("story-chapter-tree"));
    // The viewport is grabbed rather than the tree, because visualItemRect() gives viewport
    // coordinates; the rectangles can then be used directly to pick pixels from the image.
    const QImage image = tree->viewport()->grab().toImage();
    QTreeWidgetItem* selected = tree->currentItem();
    QTreeWidgetItem* other = tree->itemBelow(selected);
    ASSERT_NE(other, nullptr);
    const QRect line = tree->visualItemRect(selected);
    const QRect otherLine = tree->visualItemRect(other);
    // Past the title, at the line's right end, the raised surface.
    EXPECT_EQ(image.pixelColor(line.right() - 8, line.center().y()).rgb(),
              ZelkThemeContext::palette().surfaceRaised.rgb());
    // Inside the indent, the same colour as an unselected line's indent.
    const int indent = tree->indentation() / 2;
    EXPECT_EQ(image.pixelColor(indent, line.center().y()).rgb(), image.pixelColor(indent, otherLine.center().y()).rgb());
    closeScreen();
  }
  ZelkThemeContext::instance().reset();
}

TEST_F(StoryScreenTest, ChaptersWithoutScenesSelectNothingAndAddingProposesTheNextNumber) {
  addChapter(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Satu"), 0);
  addChapter(QStringLiteral("c2"), QStringLiteral("s1"), QStringLiteral("Dua"), 1);
  open(inputs());
  EXPECT_FALSE(screen->selectedSceneId().has_value());
  EXPECT_EQ(treeLines().count(QStringLiteral("+ Add Scene")), 2);

  clickTreeLine(QStringLiteral("+ Add Chapter"));
  auto* dialog = screen->findChild<StoryStructureTitleDialog*>(QStringLiteral("_StructureTitleDialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Chapter"));
  // Two chapters exist, so the dialog proposes the number 3.
  EXPECT_EQ(dialog->field()->text(), QStringLiteral("Chapter 3"));
  // A title of blanks is accepted by the dialog but creates nothing: the table still has 2 rows.
  dialog->field()->setText(QStringLiteral("   "));
  dialog->accept();
  drainEvents();
  EXPECT_EQ(count(QStringLiteral("story_chapters")), 2);

  clickTreeLine(QStringLiteral("+ Add Chapter"));
  // Looked up anew, since the dialog accepted above has served its turn and its pointer must not
  // be used again.
  dialog = screen->findChild<StoryStructureTitleDialog*>(QStringLiteral("_StructureTitleDialog"));
  ASSERT_NE(dialog, nullptr);
  // The blanks around the title are cut before it is stored. The proposed number was not used up
  // by the blank attempt: it is 3 again, hence the id c-new-3.
  dialog->field()->setText(QStringLiteral("  Epilog  "));
  dialog->accept();
  drainEvents();
  EXPECT_EQ(text(QStringLiteral("SELECT title FROM story_chapters WHERE id = 'c-new-3'")), QStringLiteral("Epilog"));
  EXPECT_TRUE(treeLines().contains(QStringLiteral("Epilog")));
}

TEST_F(StoryScreenTest, WithoutProjectPathsAnEmptyStoryShowsItsMessage) {
  // Without the create callbacks the tree has no add lines to show, so an empty story is left with
  // its message.
  open(inputs(false));
  EXPECT_EQ(label(QStringLiteral("story-tree-message")), QStringLiteral("Belum ada chapter atau scene."));
}

// Prose read for hours wants air between its lines: each line of a
// paragraph, loaded, typed or pasted, stands about one and a half type sizes
// below the one before, and the spacing leaves the writer nothing to undo.
TEST_F(StoryScreenTest, DraftLinesAreSpacedForLongReading) {
  twoScenes();
  // Repeated four times so that the paragraph wraps; the pitch can be measured only between two
  // lines of the same paragraph.
  const QString loaded = QStringLiteral("Kabut turun dari bukit ketika perahu terakhir merapat ke dermaga. ").repeated(4);
  repository->saveSceneDraft(QStringLiteral("a"), loaded.trimmed());
  open(inputs());
  QPlainTextEdit* field = editor();
  ASSERT_NE(field, nullptr);
  QTextDocument* doc = field->document();
  // Giving loaded text its line spacing changes the document's formats. If that counted as an
  // edit, the writer's first undo would take away the spacing instead of a word.
  EXPECT_FALSE(doc->isUndoAvailable());
  field->moveCursor(QTextCursor::End);
  QTest::keyClick(field, Qt::Key_Return);
  type(QStringLiteral("Lampu menara berkedip tiga kali, lalu padam sebelum fajar menyingsing di timur. Angin membawa bau garam."));
  // Pasted paragraphs come in with no spacing of their own.
  QGuiApplication::clipboard()->setText(QStringLiteral("\n") + loaded.trimmed());
  field->paste();
  drainEvents();
  ASSERT_EQ(doc->blockCount(), 3);

  // QFontInfo reports the size of the font in use, which may differ from the size asked for. The
  // limits below scale with it: 16 px type would allow a pitch from 22.4 to 27.2 px.
  const int typeSize = QFontInfo(field->font()).pixelSize();
  for (const QTextBlock& block : {doc->firstBlock(), doc->firstBlock().next(), doc->lastBlock()}) {
    QTextCursor cursor(block);
    field->setTextCursor(cursor);
    // The cursor's top edge is read at the start of the paragraph and again one visual line down;
    // the difference is the pitch.
    const int first = field->cursorRect().top();
    ASSERT_TRUE(cursor.movePosition(QTextCursor::Down));
    // If the move had left the paragraph, the difference would measure the step between paragraphs
    // instead of the one between lines.
    ASSERT_EQ(cursor.block(), block) << "the paragraph fits one line";
    field->setTextCursor(cursor);
    const int pitch = field->cursorRect().top() - first;
    EXPECT_GE(pitch, 1.4 * typeSize) << block.blockNumber() << ": " << pitch << " px lines for " << typeSize << " px type";
    EXPECT_LE(pitch, 1.7 * typeSize) << block.blockNumber() << ": " << pitch << " px lines for " << typeSize << " px type";
  }
  // The pitch runs on from a paragraph's last line to the next one's first.
  QTextCursor cursor(doc->firstBlock());
  cursor.movePosition(QTextCursor::EndOfBlock);
  field->setTextCursor(cursor);
  const int lastLine = field->cursorRect().top();
  ASSERT_TRUE(cursor.movePosition(QTextCursor::NextBlock));
  field->setTextCursor(cursor);
  ASSERT_TRUE(cursor.movePosition(QTextCursor::Down));
  field->setTextCursor(cursor);
  const int second = field->cursorRect().top();
  cursor.movePosition(QTextCursor::StartOfBlock);
  field->setTextCursor(cursor);
  EXPECT_EQ(field->cursorRect().top() - lastLine, second - field->cursorRect().top());
  while (doc->isUndoAvailable()) doc->undo();
  EXPECT_EQ(field->toPlainText(), loaded.trimmed());
}

// A long draft whose view starts inside a paragraph: a column resized away
// and back lays every paragraph out again, and the text stays where it was.
TEST_F(StoryScreenTest, ALongDraftKeepsItsPlaceWhenItsColumnIsLaidOutAgain) {
  twoScenes();
  QStringList paragraphs;
  // Sixty paragraphs, each long enough to wrap, make the text far taller than the view. There is
  // then plenty above and below the chosen place that could shift it.
  for (int i = 0; i < 60; ++i) {
    paragraphs << QStringLiteral("Paragraf %1: kabut turun dari bukit ketika perahu terakhir merapat. ").arg(i).repeated(5);
  }
  repository->saveSceneDraft(QStringLiteral("a"), paragraphs.join(QLatin1Char('\n')));
  open(inputs());
  QPlainTextEdit* field = editor();
  ASSERT_NE(field, nullptr);
  QTextDocument* doc = field->document();
  // The top of the view three lines into the thirtieth paragraph.
  QTextCursor cursor(doc->findBlockByNumber(30));
  cursor.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, 3);
  field->setTextCursor(cursor);
  // The scroll bar of a QPlainTextEdit counts lines, not pixels. The block's first line number
  // plus 3 therefore puts its fourth line at the top, with three lines of the same paragraph
  // hidden above.
  field->verticalScrollBar()->setValue(cursor.block().firstLineNumber() + 3);
  drainEvents();
  // Guards the set-up: with three lines or fewer the cursor would have moved on into another
  // paragraph, and the view would not start inside one.
  ASSERT_GT(cursor.block().layout()->lineCount(), 3);
  const QRect before = field->cursorRect();

  // Events are drained between the two resizes so that the narrower layout really takes place.
  // Without that, the two could cancel out and nothing would be laid out again.
  screen->resize(screen->width() - 120, screen->height());
  drainEvents();
  screen->resize(screen->width() + 120, screen->height());
  drainEvents();
  // Painted at once, so that anything the editor settles while painting is done before the
  // position is compared.
  field->viewport()->repaint();
  EXPECT_EQ(field->cursorRect(), before);
}

// A scene of one very long paragraph is shown in pieces; what the writer
// types and pastes into it is saved byte for byte as written.
TEST_F(StoryScreenTest, ALongParagraphIsSavedExactlyAsWritten) {
  twoScenes();
  const QString sentences = QStringLiteral("Kabut turun dari bukit ketika perahu terakhir merapat ke dermaga. ");
  // Three paragraphs as written: a short one, one of 180 sentences, and the empty one after the
  // closing line break. More than six blocks in the document therefore show that the long one is
  // held in pieces.
  const QString stored = QStringLiteral("Awal.\n") + sentences.repeated(180).trimmed() + QStringLiteral("\n");
  repository->saveSceneDraft(QStringLiteral("a"), stored);
  open(inputs());
  auto* field = qobject_cast<ReadingTextEdit*>(editor());
  ASSERT_NE(field, nullptr);
  EXPECT_GT(field->document()->blockCount(), 6) << "held in pieces";
  QString expected = stored;

  // Backspace at a piece's start takes the space before it.
  const QTextBlock piece = field->document()->findBlockByNumber(2);
  ASSERT_TRUE(ReadingTextEdit::startsAfterSoftBreak(piece));
  // The break between two pieces takes the place of the space in the written text, one position
  // for one character. The position just before the piece is thus also the index of that space in
  // `expected`.
  const int space = piece.position() - 1;
  field->setTextCursor(QTextCursor(piece));
  QTest::keyClick(field, Qt::Key_Backspace);
  expected.remove(space, 1);
  // A new paragraph typed at the end, and a scene pasted as one paragraph.
  field->moveCursor(QTextCursor::End);
  type(QStringLiteral("Pagi datang."));
  QTest::keyClick(field, Qt::Key_Return);
  const QString pasted = sentences.repeated(120) + QStringLiteral("Habis.");
  QGuiApplication::clipboard()->setText(pasted);
  field->paste();
  drainEvents();
  expected += QStringLiteral("Pagi datang.\n") + pasted;
  // The written text has to be asked for as such: toPlainText() would give a line break between
  // the pieces, which the writer did not type.
  EXPECT_EQ(field->writtenText(), expected);

  ASSERT_TRUE(saveUntil([&] { return draft(QStringLiteral("a")) == expected; }))
      << draft(QStringLiteral("a")).size() << " characters saved, " << expected.size() << " written";
  // Compared once more as bytes, since that is the form in which a draft has to come back
  // unchanged.
  EXPECT_EQ(draft(QStringLiteral("a")).toUtf8(), expected.toUtf8());
}

TEST_F(StoryScreenTest, SelectingShowsTheDraftWithoutStagingAndEditsOfTwoScenesAreBothStored) {
  twoScenes();
  repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("draf lama"));
  open(inputs());
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("draf lama"));
  // A draft as loaded waits for no save.
  EXPECT_EQ(label(QStringLiteral("autosave_label")), QString());
  // Going to the other scene and back fills the editor twice, and then more time passes than a
  // debounce takes. None of this is an edit, so nothing may be saved or put in the journal.
  clickTreeLine(QStringLiteral("Menara"));
  clickTreeLine(QStringLiteral("Pelabuhan"));
  timers.advance(2000ms);
  drainEvents();
  EXPECT_TRUE(saves.isEmpty());
  EXPECT_TRUE(entries().empty());

  editor()->moveCursor(QTextCursor::End);
  type(QStringLiteral(" baru"));
  clickTreeLine(QStringLiteral("Menara"));
  type(QStringLiteral("menara"));
  // Both entries have to be in the journal before time moves on; the text of a must survive the
  // change of scene although its debounce had not run out.
  ASSERT_TRUE(waitUntil([&] {
    return staged(QStringLiteral("a")) == QStringLiteral("draf lama baru") && staged(QStringLiteral("b")) == "menara";
  }));
  ASSERT_TRUE(saveUntil([&] { return draft(QStringLiteral("b")) == QStringLiteral("menara"); }));
  EXPECT_EQ(draft(QStringLiteral("a")), QStringLiteral("draf lama baru"));
  // An entry goes only after its save is stored, a few turns later, so this waits once more. The
  // text built after the assertion is evaluated on failure alone and lists the entries left and
  // the saves made.
  ASSERT_TRUE(saveUntil([&] { return entries().empty(); })) << [&] {
    std::string left;
    for (const PendingDraftEntry& e : entries()) left += (e.sceneId + QLatin1Char('=') + e.content + QLatin1Char(' ')).toStdString();
    return left + saves.join(QLatin1Char('|')).toStdString();
  }();
  // The count belongs to the scene now open, b with its one word, not to the three words of a.
  EXPECT_EQ(label(QStringLiteral("word_count_label")), QStringLiteral("1 kata"));
}

TEST_F(StoryScreenTest, AFailedSaveKeepsItsTextWhenTheSceneIsSelectedAgain) {
  twoScenes();
  open(inputs());
  // Set before typing, so the first save of this text fails and the database holds no draft of the
  // scene at all.
  failSaves = true;
  type(QStringLiteral("belum aman"));
  ASSERT_TRUE(saveUntil([&] { return find<QWidget>(QStringLiteral("autosave_error_banner"))->isVisible(); }));
  auto* banner = find<QWidget>(QStringLiteral("autosave_error_banner"));
  bool shown = false;
  // The banner may hold several labels, so one of them has to carry both the fixed beginning and
  // the cause thrown by save().
  for (QLabel* l : banner->findChildren<QLabel*>()) shown |= l->text().startsWith("Gagal menyimpan draf: ") && l->text().contains("disk full");
  EXPECT_TRUE(shown);

  // Selecting the scene again has to show the text that could not be saved. Filling the editor
  // from the database would leave it empty and lose the words.
  clickTreeLine(QStringLiteral("Menara"));
  clickTreeLine(QStringLiteral("Pelabuhan"));
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("belum aman"));

  failSaves = false;
  // The retry saves by itself: from here on the test waits without moving the timers.
  find<QPushButton>(QStringLiteral("autosave_retry_button"))->click();
  ASSERT_TRUE(waitUntil([&] { return draft(QStringLiteral("a")) == QStringLiteral("belum aman"); }));
  ASSERT_TRUE(waitUntil([&] { return !find<QWidget>(QStringLiteral("autosave_error_banner"))->isVisible(); }));
  EXPECT_EQ(label(QStringLiteral("autosave_label")), QStringLiteral("Tersimpan 03:04"));
}

TEST_F(StoryScreenTest, TextTypedBeforeTheAutomaticSelectionNeverReplacesAStoredDraft) {
  // A stored draft wins over the early keystrokes. Where nothing is stored, or blanks alone, the
  // typed text becomes the scene's draft.
  struct Case {
    std::optional<QString> stored;
    QString expectedDraft;
  };
  const std::vector<Case> cases{{QStringLiteral("tersimpan"), QStringLiteral("tersimpan")},
                                {std::nullopt, QStringLiteral("ketik")},
                                {QStringLiteral("  "), QStringLiteral("ketik")}};
  int round = 0;
  for (const Case& c : cases) {
    // Each round uses a story and a scene of its own, sc0 in st0 and so on, so no draft from an
    // earlier round can be taken for a result.
    const QString scene = QStringLiteral("sc%1").arg(round);
    const QString story = QStringLiteral("st%1").arg(round++);
    addStory(story, story);
    addChapter(story + "c", story, QStringLiteral("Bab"));
    addScene(scene, story, story + "c", QStringLiteral("Adegan"));
    if (c.stored) repository->saveSceneDraft(scene, *c.stored);
    StoryWorkspaceInputs in = inputs();
    in.storyId = story;
    // Built by hand instead of with open(), which would drain the events, load the tree and select
    // the scene before the first key.
    screen = std::make_unique<StoryWorkspaceScreen>(std::move(in));
    screen->resize(1280, 800);
    // Typed before the tree has loaded.
    QTest::keyClicks(editor(), QStringLiteral("ketik"));
    drainEvents();
    EXPECT_EQ(screen->selectedSceneId(), scene);
    // For the stored case this holds from the start, but the timers have moved once by then; the
    // editor's text checked next shows that the typed word was dropped there too.
    ASSERT_TRUE(saveUntil([&] { return draft(scene) == c.expectedDraft; })) << draft(scene).toStdString();
    EXPECT_EQ(editor()->toPlainText(), c.expectedDraft);
    closeScreen();
  }
}

TEST_F(StoryScreenTest, TheSaveLabelFollowsWhichSaveFinished) {
  twoScenes();
  open(inputs());
  // A save overtaken by more typing in the same scene.
  gate.emplace();
  type(QStringLiteral("satu"));
  // Time passes once the last keystroke is in the journal, as the debounce
  // does in real time; the text typed over the save is still being flushed.
  blockingWait(journal()->settle());
  // One save has begun and waits at the gate, so the label has to show a save in progress.
  ASSERT_TRUE(saveUntil([&] { return saves.size() == 1; }));
  EXPECT_EQ(label(QStringLiteral("autosave_label")), QStringLiteral("Menyimpan..."));
  type(QStringLiteral(" dua"));
  // The save that finishes now stores "satu", while the editor already holds "satu dua". The label
  // must not call the scene saved.
  gate->complete();
  ASSERT_TRUE(waitUntil([&] { return draft(QStringLiteral("a")) == QStringLiteral("satu"); }));
  drainEvents();
  EXPECT_EQ(label(QStringLiteral("autosave_label")), QStringLiteral("Belum tersimpan"));
  blockingWait(journal()->settle());
  // With the gate gone, the save of the longer text runs straight through.
  gate.reset();
  ASSERT_TRUE(saveUntil([&] { return draft(QStringLiteral("a")) == QStringLiteral("satu dua"); }));
  drainEvents();
  EXPECT_EQ(label(QStringLiteral("autosave_label")), QStringLiteral("Tersimpan 03:04"));

  // A save of scene a finishing after the writer moved on to b and typed.
  gate.emplace();
  type(QStringLiteral(" tiga"));
  blockingWait(journal()->settle());
  // The saves so far were "satu" and "satu dua"; the third is the one now held at the gate.
  ASSERT_TRUE(saveUntil([&] { return saves.size() == 3; }));
  clickTreeLine(QStringLiteral("Menara"));
  type(QStringLiteral("b"));
  // 61 seconds carry the clock from 03:04 into 03:05. The later time in the label shows that it is
  // taken when the save finishes, not when it begins.
  clock.advanceMilliseconds(61 * 1000);
  gate->complete();
  ASSERT_TRUE(waitUntil([&] { return draft(QStringLiteral("a")) == QStringLiteral("satu dua tiga"); }));
  drainEvents();
  EXPECT_EQ(label(QStringLiteral("autosave_label")), QStringLiteral("Tersimpan 03:05"));
}

TEST_F(StoryScreenTest, RecoveryRestoresAndDiscardsJournalEntries) {
  twoScenes();
  // Staged before the screen opens, so the entries look like those of an earlier session. They
  // differ from what is stored: a holds "lama" and b has no draft.
  blockingWait(journal()->stage(QStringLiteral("a"), QStringLiteral("pulih a")));
  blockingWait(journal()->stage(QStringLiteral("b"), QStringLiteral("pulih b")));
  repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("lama"));
  // Written past the journal, as a damaged file would be found. It counts as the third entry but
  // has no text to restore.
  fs::writeFileSynced(journalFolder() + QStringLiteral("/rusak.json"), QByteArray("{not json"));
  open(inputs());
  ASSERT_TRUE(waitUntil([&] { return screen->pendingDrafts().size() == 3; }));
  drainEvents();
  EXPECT_EQ(label(QStringLiteral("recovery_count")), QStringLiteral("3 draf belum tersimpan dipulihkan dari sesi sebelumnya."));
  auto* corrupt = find<QWidget>(QStringLiteral("recovery_corrupt_entry"));
  ASSERT_NE(corrupt, nullptr);
  EXPECT_EQ(buttonIn(corrupt, QStringLiteral("Pulihkan Draft")), nullptr);
  bool message = false;
  for (QLabel* l : corrupt->findChildren<QLabel*>()) {
    message |= l->text() == QStringLiteral("Isi draf tidak dapat dibaca (file journal korup atau terpotong). Draf ini "
                                           "tidak dapat dipulihkan otomatis.");
  }
  EXPECT_TRUE(message);
  // The open set the entries aside; the unreadable one's file is its own.
  QString corruptFile;
  // The path is taken from the entry, because opening has moved the files away from the names
  // under which they were staged.
  for (const PendingDraftEntry& entry : screen->pendingDrafts()) {
    if (entry.corrupt) corruptFile = entry.keptFile;
  }
  ASSERT_TRUE(QFile::exists(corruptFile)) << corruptFile.toStdString();
  // A discard is asked first; a Cancel leaves the entry and its file.
  buttonIn(corrupt, QStringLiteral("Buang"))->click();
  ASSERT_TRUE(testing::answerQuestion(QStringLiteral("recovery-discard-dialog"), false)) << "discarded unasked";
  drainEvents();
  EXPECT_EQ(screen->pendingDrafts().size(), 3u);
  EXPECT_TRUE(QFile::exists(corruptFile));
  // The widget is looked up again rather than reused, since the list may have been built anew
  // after the cancelled question.
  buttonIn(find<QWidget>(QStringLiteral("recovery_corrupt_entry")), QStringLiteral("Buang"))->click();
  ASSERT_TRUE(testing::answerQuestion(QStringLiteral("recovery-discard-dialog"), true));
  ASSERT_TRUE(waitUntil([&] { return screen->pendingDrafts().size() == 2; }));
  EXPECT_FALSE(QFile::exists(corruptFile));

  // Each entry is named by its scene's title.
  for (const auto& [entry, title] : {std::pair{"recovery-entry-a", "Pelabuhan"}, std::pair{"recovery-entry-b", "Menara"}}) {
    QStringList texts;
    for (QLabel* l : find<QWidget>(QString::fromLatin1(entry))->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8(title))) << entry << ": " << texts.join(" | ").toStdString();
  }

  // Scene b is not selected: its restore leaves the editor as it is.
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("lama"));
  // Scene b has no stored draft that could be lost, so this restore goes ahead without a question,
  // unlike the one of a below.
  buttonIn(find<QWidget>(QStringLiteral("recovery-entry-b")), QStringLiteral("Pulihkan Draft"))->click();
  ASSERT_TRUE(waitUntil([&] { return screen->pendingDrafts().size() == 1; }));
  drainEvents();
  EXPECT_EQ(label(QStringLiteral("recovery_count")), QStringLiteral("1 draf belum tersimpan dipulihkan dari sesi sebelumnya."));
  EXPECT_EQ(draft(QStringLiteral("b")), QStringLiteral("pulih b"));
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("lama"));

  // Scene a stores "lama", which the restore writes over: asked first.
  buttonIn(find<QWidget>(QStringLiteral("recovery-entry-a")), QStringLiteral("Pulihkan Draft"))->click();
  ASSERT_TRUE(testing::answerQuestion(QStringLiteral("recovery-restore-dialog"), false)) << "written over unasked";
  drainEvents();
  EXPECT_EQ(draft(QStringLiteral("a")), QStringLiteral("lama"));
  EXPECT_EQ(screen->pendingDrafts().size(), 1u);
  // Both lookups are repeated after the cancelled question. This time the answer is yes, and as a
  // is the open scene, the editor has to take the restored text as well.
  buttonIn(find<QWidget>(QStringLiteral("recovery-entry-a")), QStringLiteral("Pulihkan Draft"))->click();
  ASSERT_TRUE(testing::answerQuestion(QStringLiteral("recovery-restore-dialog"), true));
  ASSERT_TRUE(waitUntil([&] { return screen->pendingDrafts().empty(); }));
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("pulih a"));
  EXPECT_EQ(draft(QStringLiteral("a")), QStringLiteral("pulih a"));
  EXPECT_TRUE(entries().empty());
  // The restored drafts are stored although save() was not called, so a restore does not pass
  // through the autosave path and leaves no save behind.
  EXPECT_TRUE(saves.isEmpty());
  EXPECT_FALSE(find<QWidget>(QStringLiteral("draft-recovery-panel"))->isVisible());
}

// A kept draft whose words are longer than the page is wide (a pasted link,
// a run without spaces) is shown within the page: its buttons stay in view.
TEST_F(StoryScreenTest, ARecoveredDraftOfLongWordsKeepsItsButtonsInView) {
  twoScenes();
  // 1801 characters without a space, so there is no ordinary place to wrap the line.
  const QString longWords = QString(900, QLatin1Char('x')) + QLatin1Char('/') + QString(900, QLatin1Char('y'));
  blockingWait(journal()->stage(QStringLiteral("a"), longWords));
  open(inputs());
  ASSERT_TRUE(waitUntil([&] { return screen->pendingDrafts().size() == 1; }));
  screen->resize(1100, 700);
  drainEvents();
  // The least width has to stay within the window as well. A minimum widened by the long word
  // would keep the writer from making the window this small.
  EXPECT_LE(screen->minimumSizeHint().width(), 1100);
  QWidget* restore = buttonIn(find<QWidget>(QStringLiteral("recovery-entry-a")), QStringLiteral("Pulihkan Draft"));
  ASSERT_NE(restore, nullptr);
  const QRect shown(restore->mapTo(screen.get(), QPoint(0, 0)), restore->size());
  EXPECT_TRUE(screen->rect().contains(shown)) << shown.x() << "+" << shown.width();
}

TEST_F(StoryScreenTest, ClosingRightAfterAKeystrokeStoresTheDraftAndThenClosesTheJournal) {
  twoScenes();
  open(inputs());
  type(QStringLiteral("terakhir"));
  ASSERT_TRUE(waitUntil([&] { return staged(QStringLiteral("a")) == QStringLiteral("terakhir"); }));
  // The timers have not moved, so the debounce cannot have saved. Whatever is stored after this
  // line comes from closing the screen.
  EXPECT_EQ(draft(QStringLiteral("a")), QStringLiteral("<none>"));
  screen.reset();
  ASSERT_TRUE(waitUntil([&] { return draft(QStringLiteral("a")) == QStringLiteral("terakhir"); }));
  ASSERT_TRUE(waitUntil([&] { return journalClosed(); }));
  // A second journal over the same folder reads what is really on disk. Only scene a is checked,
  // because a probe of journalClosed() may have been left there.
  for (const PendingDraftEntry& entry : blockingWait(DurableDraftJournal(journalFolder()).pendingEntries())) {
    EXPECT_NE(entry.sceneId, QStringLiteral("a")) << "the final save acknowledges its entry";
  }
}

TEST_F(StoryScreenTest, ALeftDraftStaysOfferedWhileTheWriterTypesOnUntilItIsDecided) {
  twoScenes();
  repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("lama"));
  repository->saveSceneDraft(QStringLiteral("b"), QStringLiteral("sama"));
  blockingWait(journal()->stage(QStringLiteral("a"), QStringLiteral("lama, pulih")));
  blockingWait(journal()->stage(QStringLiteral("b"), QStringLiteral("sama")));
  open(inputs());
  // Two entries were staged but one is offered: the text of b equals its stored draft, so
  // restoring it would change nothing.
  ASSERT_TRUE(waitUntil([&] { return screen->pendingDrafts().size() == 1; }));
  EXPECT_EQ(screen->pendingDrafts()[0].content, QStringLiteral("lama, pulih")) << "a text stored already is not offered";

  // Typing on the stored text and saving it leaves the left draft alone.
  editor()->moveCursor(QTextCursor::End);
  type(QStringLiteral(" lagi"));
  // The new entry of a and the left draft of a exist side by side. The journal's pending text is
  // now the typed one, while the screen goes on offering the old one.
  ASSERT_TRUE(waitUntil([&] { return staged(QStringLiteral("a")) == QStringLiteral("lama lagi"); }));
  ASSERT_TRUE(saveUntil([&] { return draft(QStringLiteral("a")) == QStringLiteral("lama lagi"); }));
  ASSERT_TRUE(waitUntil([&] { return staged(QStringLiteral("a")) == QStringLiteral("-"); }));
  closeScreen();

  // Neither the save nor the closing has decided the left draft, so a new session has to offer it
  // again, with its text unchanged.
  open(inputs());
  ASSERT_TRUE(waitUntil([&] { return screen->pendingDrafts().size() == 1; }));
  EXPECT_EQ(screen->pendingDrafts()[0].content, QStringLiteral("lama, pulih"));
  buttonIn(find<QWidget>(QStringLiteral("recovery-entry-a")), QStringLiteral("Buang"))->click();
  ASSERT_TRUE(testing::answerQuestion(QStringLiteral("recovery-discard-dialog"), true));
  ASSERT_TRUE(waitUntil([&] { return screen->pendingDrafts().empty(); }));
  closeScreen();
  // Opened a third time to show that the discard lasts beyond the session in which it was made.
  open(inputs());
  drainEvents();
  EXPECT_TRUE(screen->pendingDrafts().empty());
  EXPECT_EQ(draft(QStringLiteral("a")), QStringLiteral("lama lagi"));
}

TEST_F(StoryScreenTest, TheSessionsFinalSaveStoresTheEditOrFailsKeepingItsJournalEntry) {
  twoScenes();
  std::function<QCoro::Task<void>()> registered;
  std::function<bool()> unsaved;
  int changes = 0;
  StoryWorkspaceInputs in = inputs();
  // Plays the session that owns the screen: it keeps the flush and the question whether edits are
  // unsaved. The returned subscription clears `registered` when it ends, which shows the test when
  // the screen has let go.
  in.registerFlush = [&](std::function<QCoro::Task<void>()> flush, std::function<bool()> holds) {
    registered = std::move(flush);
    unsaved = std::move(holds);
    return StreamSubscription([&registered] { registered = nullptr; });
  };
  in.unsavedEditsChanged = [&changes] { ++changes; };
  open(std::move(in));
  ASSERT_TRUE(registered);
  EXPECT_FALSE(unsaved());
  type(QStringLiteral("terakhir"));
  EXPECT_TRUE(unsaved());
  EXPECT_EQ(changes, 1) << "told once, not per keystroke";
  failSaves = true;
  try {
    // Calls the final save as a closing session would. The error of save() has to come out of the
    // task, so that the session learns that the edit is not stored.
    blockingWait(registered());
    ADD_FAILURE() << "a failed final save must fail the close";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("disk full"));
  }
  ASSERT_TRUE(waitUntil([&] { return staged(QStringLiteral("a")) == QStringLiteral("terakhir"); }));
  EXPECT_EQ(draft(QStringLiteral("a")), QStringLiteral("<none>"));
  drainEvents();
  EXPECT_TRUE(unsaved()) << "a failed save leaves the edit unsaved";
  // The state went from unsaved to unsaved, so there is no change to report.
  EXPECT_EQ(changes, 1);

  type(QStringLiteral(" kali"));
  failSaves = false;
  // The timers have not moved since the last keystroke, so the flush itself has to store the
  // newest text.
  blockingWait(registered());
  EXPECT_EQ(draft(QStringLiteral("a")), QStringLiteral("terakhir kali")) << "stored without waiting for the debounce";
  ASSERT_TRUE(waitUntil([&] { return staged(QStringLiteral("a")) == QStringLiteral("-"); }));
  EXPECT_FALSE(unsaved());
  // The second report is the change back to saved; the first was the change to unsaved.
  EXPECT_TRUE(waitUntil([&] { return changes == 2; }));
  screen.reset();
  // The callbacks refer to local variables of this test, so waiting here also keeps those alive
  // until the screen's last work is done.
  EXPECT_TRUE(waitUntil([&] { return !registered; })) << "the registration ends with the screen's final save";
}

// A writer who empties a scene and loses the save keeps that choice: the
// next opening offers the scene as cleared, and restoring it empties the
// stored draft instead of bringing the old words back.
TEST_F(StoryScreenTest, AnEmptiedSceneWhoseSaveFailedIsOfferedAsClearedAndRestoredEmpty) {
  twoScenes();
  repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("kata lama"));
  open(inputs());
  ASSERT_EQ(editor()->toPlainText(), QStringLiteral("kata lama"));
  failSaves = true;
  editor()->setFocus();
  editor()->selectAll();
  QTest::keyClick(editor(), Qt::Key_Delete);
  drainEvents();
  // The empty entry has to be there, which staged() tells apart from its dash for a missing one.
  ASSERT_TRUE(waitUntil([&] { return staged(QStringLiteral("a")) == QString(); }));
  // The flag is still set, so the final save on closing fails as well. The old words stay in the
  // database and the empty text stays in the journal.
  closeScreen();
  EXPECT_EQ(draft(QStringLiteral("a")), QStringLiteral("kata lama"));

  failSaves = false;
  open(inputs());
  ASSERT_TRUE(waitUntil([&] { return screen->pendingDrafts().size() == 1; }));
  drainEvents();
  auto* line = find<QWidget>(QStringLiteral("recovery-entry-a"));
  ASSERT_NE(line, nullptr);
  QStringList texts;
  for (QLabel* l : line->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Adegan ini dikosongkan."))) << texts.join(" | ").toStdString();
  buttonIn(line, QStringLiteral("Pulihkan Draft"))->click();
  ASSERT_TRUE(testing::answerQuestion(QStringLiteral("recovery-restore-dialog"), true));
  ASSERT_TRUE(waitUntil([&] { return screen->pendingDrafts().empty(); }));
  // Empty, not the placeholder: the scene has a stored draft and its text is empty.
  EXPECT_EQ(draft(QStringLiteral("a")), QString());
  EXPECT_EQ(editor()->toPlainText(), QString());
}

// A command may hold the transaction across its waits (a rename over many
// beats); a draft saved meanwhile is not on disk until it commits.
TEST_F(StoryScreenTest, AJournalEntryStaysUntilTheTransactionHoldingItsSaveCommits) {
  twoScenes();
  StoryWorkspaceInputs in = inputs();
  // Without the callback the screen saves through the repository itself, and so into the
  // transaction held below.
  in.saveDraft = {};
  open(std::move(in));
  std::optional<sql::Transaction> held(std::in_place, database, sql::Transaction::Kind::HeldAcrossWaits);
  type(QStringLiteral("ditahan"));
  ASSERT_TRUE(waitUntil([&] { return staged(QStringLiteral("a")) == QStringLiteral("ditahan"); }));
  // The read goes through the same database object and so sees the row before the commit. The
  // draft looks stored here although it could still be rolled back.
  ASSERT_TRUE(saveUntil([&] { return draft(QStringLiteral("a")) == QStringLiteral("ditahan"); }));
  drainEvents();
  EXPECT_EQ(staged(QStringLiteral("a")), QStringLiteral("ditahan")) << "acknowledged before the commit";
  held->commit();
  EXPECT_TRUE(waitUntil([&] { return staged(QStringLiteral("a")) == QStringLiteral("-"); }));
}

// The screen's last save waits for its edit's journal stage; meanwhile the
// project goes and its database with it. The save then fails as a closed
// database's would, the edit stays in the journal for the next open, and
// nothing reaches the freed database.
TEST_F(StoryScreenTest, ALastSaveAfterItsDatabaseWentFailsAndKeepsTheEditInTheJournal) {
  // A database of its own, so that it can be destroyed in the middle of the test while the
  // fixture's stays for TearDown. It needs its own story, chapter and scene rows.
  auto gone = std::make_unique<ProjectDatabase>(dir.path() + QStringLiteral("/gone.db"));
  for (const char* sql : {"INSERT INTO stories (asset_id, project_id, title, synopsis, genre) VALUES "
                          "('s1', 'p1', 'Langit Utara', 's', 'g')",
                          "INSERT INTO story_chapters (id, story_id, title, chapter_number, sort_order) "
                          "VALUES ('c1', 's1', 'Bab Satu', 1, 0)",
                          "INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, sort_order, "
                          "created_at, updated_at) VALUES ('a', 's1', 'c1', 'Pelabuhan', 1, 0, 0, 0)"}) {
    gone->execute(QString::fromLatin1(sql), {});
  }
  // The stage's rename is refused as busy until the database has gone, so
  // the order is the same on every run.
  FakeTimerSource journalTimers;
  bool busy = true;
  // The rename is replaced by one that reports Busy while `busy` holds. The stage cannot finish in
  // that time, and the save that waits for it cannot either.
  auto heldJournal = std::make_shared<DurableDraftJournal>(
      journalFolder(), clock, journalTimers, [&busy](const QString& from, const QString& to) {
        if (busy) throw FileSystemException(FileSystemErrorKind::Busy, QStringLiteral("rename"), to, QString());
        fs::renamePath(from, to);
      });
  StoryWorkspaceInputs in = inputs();
  in.repository = std::make_shared<StoryRepositoryImpl>(*gone, kProject, clock);
  in.draftJournal = heldJournal;
  in.saveDraft = {};
  open(std::move(in));
  ASSERT_EQ(editor()->toPlainText(), QString());
  type(QStringLiteral("terakhir"));
  ASSERT_TRUE(waitUntil([&] { return journalTimers.pendingCount() > 0; })) << "the stage waits to rename";
  // The order is the point of the test: the screen goes with its save still waiting, then the
  // database, and only then may the rename succeed and the save run.
  screen.reset();
  drainEvents();
  gone.reset();
  busy = false;
  journalTimers.advance(1000ms);
  drainEvents();
  // Closed by the screen's final save once it has run.
  ASSERT_TRUE(waitUntil([&] {
    try {
      blockingWait(heldJournal->stage(QStringLiteral("probe"), QStringLiteral("x")));
      return false;
    } catch (const StateError&) {
      return true;
    }
  }));
  const std::vector<PendingDraftEntry> left = blockingWait(DurableDraftJournal(journalFolder()).pendingEntries());
  // Searched by scene, because a probe staged while the journal was still open may be among the
  // entries.
  const auto entry = std::find_if(left.begin(), left.end(),
                                  [](const PendingDraftEntry& e) { return e.sceneId == QStringLiteral("a"); });
  ASSERT_NE(entry, left.end());
  EXPECT_EQ(entry->content, QStringLiteral("terakhir"));
}

TEST_F(StoryScreenTest, FocusModeEntersWithTheToggleAndLeavesByToggleOrEscape) {
  twoScenes();
  open(inputs());
  auto* toggle = find<QPushButton>(QStringLiteral("focus_toggle"));
  ASSERT_NE(toggle, nullptr);
  // Outside focus mode Escape has no effect; it does not even create a session.
  QTest::keyClick(screen.get(), Qt::Key_Escape);
  EXPECT_EQ(screen->focusSession(), nullptr);
  EXPECT_EQ(toggle->text(), QStringLiteral("Mode Fokus"));

  toggle->click();
  EXPECT_EQ(toggle->text(), QStringLiteral("Keluar Fokus"));
  EXPECT_TRUE(screen->isFocusActive());
  EXPECT_FALSE(find<QWidget>(QStringLiteral("story-chapters-panel"))->isVisible());
  EXPECT_TRUE(editor()->isVisible());
  // The page is the editor's: it reaches the foot of the screen, its text
  // column centred at reading width.
  drainEvents();
  const QRect page(editor()->mapTo(screen.get(), QPoint(0, 0)), editor()->size());
  // The bottom has to lie in the last fifth of the screen, below 640 at a height of 800.
  EXPECT_GT(page.bottom(), screen->height() * 8 / 10) << page.bottom() << " of " << screen->height();
  const QRect column(editor()->viewport()->mapTo(screen.get(), QPoint(0, 0)), editor()->viewport()->size());
  const int measure = static_cast<ReadingTextEdit*>(editor())->measureWidth();
  EXPECT_LE(column.width(), measure + 2);
  // The column is as wide as the reading measure, or at least half the screen where the measure is
  // larger: at a width of 1280 that limit is 640. Its centre may be off by 24 pixels.
  EXPECT_GE(column.width(), std::min(measure, screen->width() / 2));
  EXPECT_NEAR(column.center().x(), screen->width() / 2, 24);
  QTest::keyClick(screen.get(), Qt::Key_Escape);
  ASSERT_NE(screen->focusSession(), nullptr);
  EXPECT_FALSE(screen->isFocusActive());
  // One announcement for entering and one for leaving, the second marked as made by keyboard
  // because Escape ended it.
  const auto& announced = screen->focusSession()->announcements();
  ASSERT_EQ(announced.size(), 2u);
  EXPECT_TRUE(announced[0].entered);
  EXPECT_FALSE(announced[1].entered);
  EXPECT_TRUE(announced[1].viaKeyboard);
  EXPECT_EQ(toggle->text(), QStringLiteral("Mode Fokus"));
  EXPECT_TRUE(find<QWidget>(QStringLiteral("story-chapters-panel"))->isVisible());

  toggle->click();
  // A new session begins with each entry into focus mode: the list starts again at 1 instead of
  // growing to 3.
  EXPECT_EQ(screen->focusSession()->announcements().size(), 1u);
  // The session on its own, without a screen: entering twice or leaving twice is refused with
  // StateError, and a plain exit() counts as not made by keyboard.
  FocusWritingSession session([&] { return clock.now(); });
  session.enter();
  EXPECT_THROW(session.enter(), StateError);
  session.exit();
  EXPECT_FALSE(session.announcements().back().viaKeyboard);
  EXPECT_THROW(session.exit(), StateError);
}

// The completer is taken by value and its copy lives in the frame; copies share one result, so
// completing the test's own completer resumes this task. It lets a test look at the cast section
// while it is still loading.
QCoro::Task<std::vector<StoryCastEntry>> castWhenOpened(Completer<std::vector<StoryCastEntry>> gate) {
  const SharedFuture<std::vector<StoryCastEntry>> cast = gate.future();
  co_return co_await cast;
}

TEST_F(StoryScreenTest, CastSectionLoadsOnceAndOpensMembersWhenItCan) {
  Completer<std::vector<StoryCastEntry>> gate;
  QStringList loadedFor;
  QStringList opened;
  StoryWorkspaceInputs in = inputs();
  in.section = QStringLiteral("Cast");
  in.loadCast = [&](QString storyId) {
    loadedFor << storyId;
    return castWhenOpened(gate);
  };
  in.onOpenCharacter = [&](const QString& id) { opened << id; };
  open(std::move(in));
  auto* panel = find<QWidget>(QStringLiteral("story-cast-panel"));
  ASSERT_NE(panel, nullptr);
  const auto texts = [&] {
    QStringList shown;
    for (QLabel* l : panel->findChildren<QLabel*>()) {
      if (!l->text().isEmpty()) shown << l->text();
    }
    return shown;
  };
  EXPECT_TRUE(texts().contains(QStringLiteral("Loading cast…")));
  // One load for the open story, begun with the opening and before any result is there.
  EXPECT_EQ(loadedFor, QStringList{QStringLiteral("s1")});

  const auto member = [](const char* id, const char* name, std::vector<NarrativeRole> roles, const char* bio,
                         const char* personality) {
    return StoryCastEntry{QString::fromUtf8(id), QString::fromUtf8(name),
                          NarrativeAssignment(QStringLiteral("s1"), QString::fromUtf8(id), std::move(roles)),
                          QString::fromUtf8(bio), QString::fromUtf8(personality)};
  };
  // Ilse has every field, while Wren has no roles, an empty biography and a personality of blanks,
  // which covers the fallbacks in one go.
  gate.complete(std::vector<StoryCastEntry>{
      member("ilse", "Ilse Varn", {NarrativeRole::antagonist, NarrativeRole::protagonist}, "Scout", "Wary"),
      member("wren", "Wren", {}, "", "  "),
  });
  ASSERT_TRUE(waitUntil([&] { return screen->cast().has_value(); }));
  drainEvents();
  QWidget* ilse = find<QWidget>(QStringLiteral("cast-row-ilse"));
  QWidget* wren = find<QWidget>(QStringLiteral("cast-row-wren"));
  ASSERT_NE(ilse, nullptr);
  ASSERT_NE(wren, nullptr);
  // The rows stand in the order of the loaded list.
  EXPECT_LT(ilse->y(), wren->y());
  const QStringList shown = texts();
  EXPECT_TRUE(shown.contains(QStringLiteral("Antagonist, Protagonist")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Unspecified")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Tap a cast member to open their character workspace.")));
  EXPECT_FALSE(shown.contains(QStringLiteral("Loading cast…")));
  // Blank biography and personality leave no line below the name.
  EXPECT_EQ(ilse->findChildren<ClampedText*>().size(), 1u);
  EXPECT_EQ(ilse->findChildren<ClampedText*>().front()->text(), QStringLiteral("Scout · Wary"));
  EXPECT_TRUE(wren->findChildren<ClampedText*>().isEmpty());
  // Clicked near the row's corner, away from its text, so the row as a whole has to react and not
  // just the name.
  QTest::mouseClick(wren, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(opened, QStringList{QStringLiteral("wren")});
}

TEST_F(StoryScreenTest, CastSectionWithoutALoaderOrOpenActionSaysSo) {
  StoryWorkspaceInputs empty = inputs();
  empty.section = QStringLiteral("Cast");
  // The loader answers with an empty list. That is a loaded cast without members, shown with its
  // own message, and not the same as a cast still to come.
  empty.loadCast = [](QString) -> QCoro::Task<std::vector<StoryCastEntry>> { co_return {}; };
  open(std::move(empty));
  ASSERT_TRUE(waitUntil([&] { return screen->cast().has_value(); }));
  drainEvents();
  QStringList shown;
  for (QLabel* l : find<QWidget>(QStringLiteral("story-cast-panel"))->findChildren<QLabel*>()) shown << l->text();
  EXPECT_TRUE(shown.contains(QStringLiteral("No cast assigned to this novel yet.")));
  // No onOpenCharacter is set here, so the hint about tapping a member gives way to this one.
  EXPECT_TRUE(shown.contains(QStringLiteral("Roles are edited per novel in the Character Workspace.")));
  closeScreen();

  // No open session: the section keeps loading.
  StoryWorkspaceInputs none;
  none.storyId = QStringLiteral("s1");
  none.section = QStringLiteral("Cast");
  open(std::move(none));
  EXPECT_FALSE(screen->cast().has_value());
  bool loading = false;
  for (QLabel* l : find<QWidget>(QStringLiteral("story-cast-panel"))->findChildren<QLabel*>()) {
    loading = loading || l->text() == QStringLiteral("Loading cast…");
  }
  EXPECT_TRUE(loading);
}

}  // namespace
}  // namespace zelk::testing
