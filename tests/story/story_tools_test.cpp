// The story workspace's tools offscreen over a real database and draft
// journal with fake timers: scene snapshots, the inline lore link menu, the
// novel search and quick references, and the export section.
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/errors.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "features/bible/domain/lore_catalog_index.h"
#include "features/bible/domain/lore_link_syntax.h"
#include "features/story/data/story_repository_impl.h"
#include "features/story/presentation/lore_link_menu.h"
#include "features/story/presentation/story_tool_panels.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "story/story_fixture.h"
#include "support/fold_write_hold.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/async/wait_until.h"
#include "support/temp_folders.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace zelk::testing {
namespace {

// Completes without suspending. The entity is taken by value, so it lives in the coroutine's frame
// and the calling lambda can stay a plain function whose closure nobody needs afterwards.
QCoro::Task<LoreEntityRef> madeLore(LoreEntityRef entity) { co_return entity; }

using namespace std::chrono_literals;

// Stands in for an opened archive. It hands back the path it was given, so a test can tell that
// the preflight made for a file is the very one passed on to the import.
class FakePreflight final : public WorkspaceArchivePreflight {
 public:
  explicit FakePreflight(QString path) : m_path(std::move(path)) {}
  QString sourcePath() const override { return m_path; }
  std::optional<QString> characterRepresentation() const override { return QStringLiteral("embedded_snapshot"); }

 private:
  QString m_path;
};

// Base of the screen tests. One screen lives in a shown window over the fixture's repository,
// journal, clock and timers. Saves run through save(), which a test can hold with `gate` or fail
// with `failSaves`. Fake time stands still unless a test advances it, so text that reaches the
// database without an advance was saved by the tool under test, not by autosave.
class StoryToolsTest : public StoryDatabaseTest {
 protected:
  void SetUp() override {
    StoryDatabaseTest::SetUp();
    addStory(QStringLiteral("s1"), QStringLiteral("Langit Utara"));
    addChapter(QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("Bab Satu"));
    // Sort order 0 makes this the scene the screen selects by itself when it opens on the
    // manuscript. Tests that type without choosing a scene rely on that and look for their text
    // under "a".
    addScene(QStringLiteral("a"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("Pelabuhan"), 0);
    addScene(QStringLiteral("b"), QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("Menara"), 1);
    repository = std::make_shared<StoryRepositoryImpl>(database, kProject, clock);
  }
  void TearDown() override {
    // Read before the reset, which clears `screen`. A test that opened no screen, or one without a
    // journal, has no closing to wait for.
    const bool closing = screen && withJournal;
    screen.reset();
    if (closing) {
      // Destroying the screen closes its journal, but not necessarily within the destructor.
      // Waiting here keeps that work from running on into the destruction of the fixture's
      // members.
      ASSERT_TRUE(waitUntil([&] { return journalClosed(); }));
    }
    // The screen is a child of the host but owned by its own pointer, so it has to go first.
    // Deleting the host earlier would delete the screen too and leave `screen` to delete it a
    // second time.
    host.reset();
    drainEvents();
  }
  // Finds out by trying: staging into a closed journal throws StateError, which is the answer
  // looked for. Any other exception passes through and fails the test instead of being taken for a
  // closed journal.
  bool journalClosed() {
    try {
      blockingWait(journal->stage(QStringLiteral("probe"), QStringLiteral("x")));
      // The journal was still open, so the probe entry is acknowledged at once. Otherwise each
      // poll would leave it pending.
      blockingWait(journal->acknowledge(QStringLiteral("probe")));
      return false;
    } catch (const StateError&) {
      return true;
    }
  }

  // The inputs of a full session, starting in the default section. Timers and clock are handed
  // over as pointers to fixture members. Tests change single fields before passing the result to
  // open().
  StoryWorkspaceInputs inputs() {
    StoryWorkspaceInputs in;
    in.storyId = QStringLiteral("s1");
    in.repository = repository;
    in.draftJournal = journal;
    in.exportDirectory = dir.path() + QStringLiteral("/exports");
    in.packageRoot = dir.path();
    in.timers = &timers;
    in.clock = &clock;
    in.saveDraft = [this](QString sceneId, QString content) { return save(std::move(sceneId), std::move(content)); };
    return in;
  }
  // The screen's draft saver. The attempt is noted first, so `saves` also lists saves that later
  // fail. Then comes the optional wait at the gate, then the failure switch, read only after the
  // wait, and last the write. Both arguments are taken by value because they must outlive the
  // suspension.
  QCoro::Task<void> save(QString sceneId, QString content) {
    saves << sceneId + QLatin1Char(':') + content;
    if (gate) {
      // Kept as a local so that the awaited future lives in this coroutine's frame for as long as
      // the wait lasts.
      const SharedFuture<void> opened = gate->future();
      co_await opened;
    }
    if (failSaves) throw StateError(QStringLiteral("disk full"));
    repository->saveSceneDraft(sceneId, content);
  }

  // The screen inside a window that shows notices.
  StoryWorkspaceScreen* open(StoryWorkspaceInputs in) {
    // Noted before `in` is moved into the screen, since TearDown needs it and the pointer is gone
    // after the move.
    withJournal = in.draftJournal != nullptr;
    host = std::make_unique<QWidget>();
    host->resize(1280, 800);
    // Owned by the host through Qt's parent link. notice() later finds it by starting from the
    // screen, so it has to sit on an ancestor of the screen.
    new NoticeHost(host.get());
    screen = std::make_unique<StoryWorkspaceScreen>(std::move(in), host.get());
    screen->resize(1280, 800);
    // Showing the window matters even offscreen: isVisible() is false below a hidden window, and
    // the lore menu's placement is checked against real geometry.
    host->show();
    drainEvents();
    return screen.get();
  }

  // Lines a panel replaced are deleted one turn later: they are gone first.
  template <typename T = QWidget>
  T* find(const QString& name) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The search starts at the host, not the screen, because the lore menu is a child of the
    // window. The result is null when nothing matches, and it may dangle once a panel rebuilds its
    // lines, so tests look a widget up again after an action.
    return host->findChild<T*>(name);
  }
  QPlainTextEdit* editor() { return find<QPlainTextEdit>(QStringLiteral("scene-draft-editor")); }
  void type(const QString& text) {
    QTest::keyClicks(editor(), text);
    drainEvents();
  }
  void key(Qt::Key k) {
    QTest::keyClick(editor(), k);
    drainEvents();
  }
  void click(const QString& name) {
    auto* button = find<QPushButton>(name);
    // A fatal assertion in a helper ends only the helper. The calling test goes on, so a missing
    // button may be followed by further failures; the first one, which carries the name, is the
    // one to read.
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
    drainEvents();
  }
  // Answers the open prompt with `text`, or cancels it.
  void answer(const std::optional<QString>& text) {
    auto* dialog = find<StoryPromptDialog>(QStringLiteral("story-prompt-dialog"));
    ASSERT_NE(dialog, nullptr);
    // No value and a blank value are different answers: nullopt presses the cancel button, while
    // blank text is really submitted and tests the prompt's own validation. Enter in the field is
    // used to confirm, as a user would do.
    if (text) {
      dialog->field()->setText(*text);
      QTest::keyClick(dialog->field(), Qt::Key_Return);
    } else {
      find<QPushButton>(QStringLiteral("story-prompt-cancel"))->click();
    }
    drainEvents();
  }
  QString notice() {
    NoticeHost* notices = NoticeHost::of(screen.get());
    // Returns a marker instead of an empty string, so a test can tell "no notice" from a notice
    // without text.
    if (notices == nullptr || notices->current() == nullptr) return QStringLiteral("<none>");
    return notices->current()->findChild<QLabel*>()->text();
  }
  QStringList snapshotLabels() {
    QStringList labels;
    for (const SceneDraftSnapshotInfo& s : screen->snapshots()) labels << s.label;
    return labels;
  }
  QString snapshotContent(const QString& label) {
    // The label is put into the SQL text as it is, so it must contain no single quote. It should
    // also be unique in the table, because one value is read back.
    return text(QStringLiteral("SELECT content FROM scene_draft_snapshots WHERE label = '%1'").arg(label));
  }
  QString draft(const QString& scene) { return repository->getSceneDraft(scene).value_or(QStringLiteral("<none>")); }
  bool saveUntil(const std::function<bool()>& done) {
    return waitUntil([&] {
      // Every poll moves fake time by 1.5 seconds, so a debounced save gets its chance even if its
      // timer was started only between two polls.
      timers.advance(1500ms);
      return done();
    });
  }
  // Lets the journal stage the last keystroke: the debounce starts after it.
  void settle() { ASSERT_TRUE(waitUntil([&] { return !blockingWait(journal->pendingEntries()).empty(); })); }

  // The screen keeps a pointer to this, so it is declared before `screen` and therefore destroyed
  // after it.
  FakeTimerSource timers;
  std::shared_ptr<StoryRepositoryImpl> repository;
  // Shared with the screen through inputs(). The fixture keeps its own reference so that it can
  // look at pending entries and probe for the closing after the screen is gone.
  std::shared_ptr<DurableDraftJournal> journal =
      std::make_shared<DurableDraftJournal>(dir.path() + QStringLiteral("/recovery/draft-journal"));
  // Declared before `screen`, so that even without TearDown the child is destroyed before its
  // parent.
  std::unique_ptr<QWidget> host;
  std::unique_ptr<StoryWorkspaceScreen> screen;
  // One "scene:content" line per attempt, failed ones included.
  QStringList saves;
  bool failSaves = false;
  bool withJournal = false;
  // While engaged and not completed, each save stops here, which lets a test look at the state in
  // the middle of an action. Empty means that saves run straight through.
  std::optional<Completer<void>> gate;
};

// --- Snapshots ---------------------------------------------------------------

TEST_F(StoryToolsTest, SnapshotSavesTheTypedTextFirstAndRecordsNothingWhenThatSaveFails) {
  // The stored draft is "lama" and only the editor has "lama baru". Fake time is not advanced, so
  // the snapshot can hold the longer text only if recording saved the edit first.
  repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("lama"));
  open(inputs());
  // Moves to the end first, so that the typed text is appended to the loaded draft instead of
  // being inserted at the caret's starting place.
  editor()->moveCursor(QTextCursor::End);
  type(QStringLiteral(" baru"));
  screen->setSection(QStringLiteral("Versions"));
  drainEvents();
  ASSERT_NE(find(QStringLiteral("story-snapshots-panel")), nullptr);
  click(QStringLiteral("snapshot-record"));
  // The padding checks trimming: the label is expected as "Pertama" both in the list and in the
  // table.
  answer(QStringLiteral("  Pertama  "));
  ASSERT_TRUE(waitUntil([&] { return screen->snapshots().size() == 1; }));
  EXPECT_EQ(snapshotLabels(), QStringList{"Pertama"});
  EXPECT_EQ(snapshotContent(QStringLiteral("Pertama")), QStringLiteral("lama baru"));
  EXPECT_NE(find(QStringLiteral("snapshot-") + screen->snapshots()[0].id), nullptr);

  screen->setSection(QStringLiteral("Manuscript"));
  drainEvents();
  EXPECT_EQ(screen->selectedSceneId(), QStringLiteral("a"));
  // Set before the typing, so that no save of this new edit can succeed on the way to the
  // snapshot.
  failSaves = true;
  type(QStringLiteral(" lagi"));
  screen->setSection(QStringLiteral("Versions"));
  drainEvents();
  click(QStringLiteral("snapshot-record"));
  answer(QStringLiteral("Kedua"));
  // Waiting for any notice is enough only because the first, successful recording showed none. If
  // success ever gets a notice, this has to wait for the exact text.
  ASSERT_TRUE(waitUntil([&] { return notice() != QStringLiteral("<none>"); }));
  EXPECT_EQ(notice(), QStringLiteral("Snapshot tidak dapat direkam: disk full"));
  EXPECT_EQ(snapshotLabels(), QStringList{"Pertama"});
  // The table is counted besides the list, since a list that was not reloaded would hide a
  // snapshot stored by mistake.
  EXPECT_EQ(count(QStringLiteral("scene_draft_snapshots")), 1);
  // Cleared before TearDown closes the screen, so that a save of the remaining edit made at that
  // point does not throw.
  failSaves = false;
}

TEST_F(StoryToolsTest, SnapshotOfASceneWithoutDraftOrEditSaysWhyAndBlankLabelsOrCancelDoNothing) {
  open(inputs());
  // Scene "b" has no draft and nothing typed, so a recording that gets as far as the repository
  // fails with a notice. That is what makes the silence after the blank label and after the cancel
  // meaningful: both stopped before the capture.
  screen->selectScene(QStringLiteral("b"), QStringLiteral("Menara"));
  screen->setSection(QStringLiteral("Versions"));
  drainEvents();
  click(QStringLiteral("snapshot-record"));
  answer(QStringLiteral("   "));
  click(QStringLiteral("snapshot-record"));
  answer(std::nullopt);
  EXPECT_EQ(notice(), QStringLiteral("<none>"));
  click(QStringLiteral("snapshot-record"));
  answer(QStringLiteral("Kosong"));
  ASSERT_TRUE(waitUntil([&] { return notice() != QStringLiteral("<none>"); }));
  EXPECT_EQ(notice(), QStringLiteral("Snapshot tidak dapat direkam: no draft content for scene b"));
  EXPECT_EQ(count(QStringLiteral("scene_draft_snapshots")), 0);
}

TEST_F(StoryToolsTest, PanelAsksForASessionOrASceneBeforeOfferingSnapshots) {
  // Without repository, journal and export folder the screen has no session to work on. Only the
  // panel's visible labels are compared, so the hint must be the one text shown.
  StoryWorkspaceInputs in;
  in.storyId = QStringLiteral("s1");
  in.section = QStringLiteral("Versions");
  open(std::move(in));
  auto* panel = find<SceneSnapshotsPanel>(QStringLiteral("scene-snapshots"));
  ASSERT_NE(panel, nullptr);
  QStringList texts;
  for (QLabel* l : panel->findChildren<QLabel*>()) {
    // Visibility is asked relative to the panel, so a hidden ancestor cannot make a label that is
    // switched on look hidden.
    if (l->isVisibleTo(panel)) texts << l->text();
  }
  EXPECT_EQ(texts, QStringList{"Belum ada session project aktif."});
  // Needed before the second open(): that call replaces the host first, and a screen still alive
  // would be deleted along with its old parent while `screen` goes on owning it.
  screen.reset();
  drainEvents();

  StoryWorkspaceInputs second = inputs();
  // Starting directly in Versions is what leaves no scene selected. Opening on the manuscript and
  // changing section afterwards, as other tests do, would arrive here with "a" already chosen.
  second.section = QStringLiteral("Versions");
  open(std::move(second));
  panel = find<SceneSnapshotsPanel>(QStringLiteral("scene-snapshots"));
  texts.clear();
  for (QLabel* l : panel->findChildren<QLabel*>()) {
    if (l->isVisibleTo(panel)) texts << l->text();
  }
  EXPECT_EQ(texts, QStringList{"Pilih scene untuk mengelola snapshot."});
  EXPECT_EQ(find(QStringLiteral("snapshot-record")), nullptr);
}

// The confirming button is the prompt's default, the one drawn filled and
// pressed by Enter; "Batal" stays a plain button.
TEST_F(StoryToolsTest, APromptsConfirmingButtonIsItsDefault) {
  open(inputs());
  // Both prompts use the same dialog name. Each round therefore cancels its dialog before the next
  // one opens, so that the lookup cannot find the earlier prompt.
  for (const char* prompt : {"snapshot-record", "snapshot-retention"}) {
    SCOPED_TRACE(prompt);
    screen->setSection(QStringLiteral("Versions"));
    drainEvents();
    click(QString::fromLatin1(prompt));
    auto* dialog = find<StoryPromptDialog>(QStringLiteral("story-prompt-dialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("story-prompt-confirm"))->isDefault());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("story-prompt-cancel"))->isDefault());
    answer(std::nullopt);
  }
}

TEST_F(StoryToolsTest, RetentionTakesOnlyAPositiveWholeNumberAndKeepsTheNewest) {
  repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("teks"));
  for (int i = 1; i <= 5; ++i) {
    // Each snapshot gets its own second, so "newest" has one clear meaning when the limit is
    // applied.
    clock.advanceMilliseconds(1000);
    repository->captureSceneDraftSnapshot(QStringLiteral("a"), QStringLiteral("v%1").arg(i));
  }
  open(inputs());
  screen->setSection(QStringLiteral("Versions"));
  drainEvents();
  ASSERT_EQ(screen->snapshots().size(), 5u);
  // Zero, a negative number and a non-number are each dropped without a notice, and the five
  // snapshots stay both in the table and in the list.
  for (const QString& rejected : {QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("abc")}) {
    click(QStringLiteral("snapshot-retention"));
    answer(rejected);
    EXPECT_EQ(count(QStringLiteral("scene_draft_snapshots")), 5) << rejected.toStdString();
    EXPECT_EQ(screen->snapshots().size(), 5u);
  }
  EXPECT_EQ(notice(), QStringLiteral("<none>"));
  click(QStringLiteral("snapshot-retention"));
  // Keeping 2 of v1 to v5 removes v1, v2 and v3. The expected labels also fix the list's order,
  // which is oldest first.
  answer(QStringLiteral("2"));
  EXPECT_EQ(snapshotLabels(), (QStringList{"v4", "v5"}));
  EXPECT_EQ(count(QStringLiteral("scene_draft_snapshots")), 2);
}

// The Versions tools used while the fold's write that begins the log's next
// round holds the owner's gate: each waits as a coroutine does, the window
// goes on, and the list shows what was stored once that write has ended.
TEST_F(StoryToolsTest, VersionToolsBesideAHeldFoldWriteWaitWithoutHoldingTheWindow) {
  // Captured by reference in the restore case, because the id exists only after each round has
  // recorded its snapshots. A copy taken when the table is built would be empty.
  QString old;
  // Each round starts with two snapshots, "lama" and "baru". Recording makes three, a limit of 1
  // leaves only "baru", and restoring "lama" brings back its text while adding a backup of the
  // replaced draft, which gives three labels again.
  const struct {
    const char* name;
    std::function<void()> use;
    QString stored;  // SQL of one value
    QString before;
    QString after;
    QStringList shown;  // the list's labels after it
  } cases[] = {
      {"a snapshot recorded",
       [this] {
         click(QStringLiteral("snapshot-record"));
         answer(QStringLiteral("ketiga"));
       },
       "SELECT count(*) FROM scene_draft_snapshots", "2", "3", {"lama", "baru", "ketiga"}},
      {"a retention limit set",
       [this] {
         click(QStringLiteral("snapshot-retention"));
         answer(QStringLiteral("1"));
       },
       "SELECT count(*) FROM scene_draft_snapshots", "2", "1", {"baru"}},
      {"a snapshot restored",
       [this, &old] { click(QStringLiteral("snapshot-restore-") + old); },
       "SELECT content FROM scene_beats WHERE id = 'a_draft'", "teks baru", "teks lama",
       {"lama", "baru", "cadangan sebelum pulih"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen goes before its data and before open() replaces the host. Snapshots and metadata
    // are then emptied and the repository is built anew, because the limit of 1 from the second
    // round would otherwise prune the third, which expects three snapshots.
    screen.reset();
    exec(QStringLiteral("DELETE FROM scene_draft_snapshots"));
    exec(QStringLiteral("DELETE FROM project_metadata"));
    repository = std::make_shared<StoryRepositoryImpl>(database, kProject, clock);
    repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("teks lama"));
    old = repository->captureSceneDraftSnapshot(QStringLiteral("a"), QStringLiteral("lama"));
    // Time moves between the two snapshots and again before the tool is used, so the order of all
    // labels is settled by their times.
    clock.advanceMilliseconds(1000);
    repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("teks baru"));
    repository->captureSceneDraftSnapshot(QStringLiteral("a"), QStringLiteral("baru"));
    clock.advanceMilliseconds(1000);
    open(inputs());
    screen->setSection(QStringLiteral("Versions"));
    drainEvents();
    ASSERT_EQ(snapshotLabels(), (QStringList{"lama", "baru"}));
    {
      FoldWriteHold hold(database);
      c.use();
      // Checked straight after the action returns. A tool that blocked this thread would come back
      // only when the hold had ended, so a hold still in place shows that the tool is waiting in
      // the background. The stored value must be unchanged for the same reason.
      EXPECT_TRUE(hold.holding()) << "the tool held the window's thread until the fold's write ended";
      EXPECT_EQ(text(c.stored), c.before);
      hold.release();
      // Storage and list are awaited together: the row may be written a moment before the screen
      // has reloaded, and either one alone would let the other be wrong.
      ASSERT_TRUE(waitUntil([&] { return text(c.stored) == c.after && snapshotLabels() == c.shown; }))
          << snapshotLabels().join(QLatin1Char(',')).toStdString();
    }
    EXPECT_EQ(notice(), QStringLiteral("<none>"));
  }
}

TEST_F(StoryToolsTest, RestoringAPrunedSnapshotSaysWhyAndReloadsTheList) {
  repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("teks"));
  const QString old = repository->captureSceneDraftSnapshot(QStringLiteral("a"), QStringLiteral("lama"));
  clock.advanceMilliseconds(1000);
  repository->captureSceneDraftSnapshot(QStringLiteral("a"), QStringLiteral("baru"));
  open(inputs());
  screen->setSection(QStringLiteral("Versions"));
  drainEvents();
  ASSERT_EQ(screen->snapshots().size(), 2u);
  // Done directly on the repository, behind the screen's back. The list still offers "lama", so
  // its restore button leads to a snapshot that no longer exists.
  repository->setDraftSnapshotRetention(QStringLiteral("a"), 1);
  click(QStringLiteral("snapshot-restore-") + old);
  // An empty restoring id alone could also mean that nothing has started, so the notice is
  // required as well.
  ASSERT_TRUE(waitUntil([&] { return screen->restoringSnapshotId().isEmpty() && notice() != "<none>"; }));
  EXPECT_EQ(notice(), QStringLiteral("Snapshot tidak dapat dipulihkan: snapshot %1 tidak ditemukan di scene a "
                                     "(mungkin sudah dipangkas retensi)")
                          .arg(old));
  EXPECT_EQ(snapshotLabels(), QStringList{"baru"});
  EXPECT_EQ(find(QStringLiteral("snapshot-restore-") + old), nullptr);
  EXPECT_EQ(draft(QStringLiteral("a")), QStringLiteral("teks"));
}

TEST_F(StoryToolsTest, RestoreSavesThePendingEditFirstAndNeverSavesItOverTheRestoredText) {
  repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("versi satu"));
  // Both snapshots hold the same text. The second one is there for its button, which shows that
  // restoring one snapshot locks the others.
  const QString first = repository->captureSceneDraftSnapshot(QStringLiteral("a"), QStringLiteral("satu"));
  clock.advanceMilliseconds(1000);
  const QString second = repository->captureSceneDraftSnapshot(QStringLiteral("a"), QStringLiteral("dua"));
  open(inputs());
  editor()->moveCursor(QTextCursor::End);
  type(QStringLiteral(" diubah"));
  // The edit must be staged in the journal before the restore begins, so that the test covers an
  // edit that is already on its way to being autosaved.
  settle();
  screen->setSection(QStringLiteral("Versions"));
  drainEvents();
  // Stops the restore at its first step, the save of the pending edit. The busy id and the
  // disabled button can then be checked before anything is restored.
  gate.emplace();
  click(QStringLiteral("snapshot-restore-") + first);
  EXPECT_EQ(screen->restoringSnapshotId(), first);
  EXPECT_FALSE(find<QPushButton>(QStringLiteral("snapshot-restore-") + second)->isEnabled());
  gate->complete();
  ASSERT_TRUE(waitUntil([&] { return screen->restoringSnapshotId().isEmpty(); }));
  gate.reset();
  EXPECT_EQ(draft(QStringLiteral("a")), QStringLiteral("versi satu"));
  // The backup holds "versi satu diubah", not the older stored draft, which shows the order: the
  // edit is saved, the draft is backed up, and only then is the old text put back.
  EXPECT_EQ(text(QStringLiteral("SELECT content FROM scene_draft_snapshots WHERE kind = 'restoreBackup'")),
            QStringLiteral("versi satu diubah"));
  EXPECT_EQ(text(QStringLiteral("SELECT label FROM scene_draft_snapshots WHERE kind = 'restoreBackup'")),
            QStringLiteral("cadangan sebelum pulih"));
  EXPECT_TRUE(find<QPushButton>(QStringLiteral("snapshot-restore-") + second)->isEnabled());
  // Six seconds of fake time, enough to fire an autosave still armed from the typing. Such a save
  // would write the edit over the restored text and add a second line to `saves`.
  for (int i = 0; i < 4; ++i) {
    timers.advance(1500ms);
    drainEvents();
  }
  EXPECT_EQ(draft(QStringLiteral("a")), QStringLiteral("versi satu"));
  EXPECT_EQ(saves, QStringList{"a:versi satu diubah"});
  screen->setSection(QStringLiteral("Manuscript"));
  drainEvents();
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("versi satu"));
}

// --- Lore links --------------------------------------------------------------

std::vector<LoreEntityRef> loreCatalog() {
  // Both names contain "ar", but only "Arven Keep" starts with it. The query "Ar" therefore gives
  // two suggestions in a known order, with index 0 highlighted first.
  return {{QStringLiteral("e1"), QStringLiteral("Arven Keep"), QStringLiteral("environment"), QStringLiteral("Benteng")},
          {QStringLiteral("e2"), QStringLiteral("Varn Hollow"), QStringLiteral("faction"), QString()}};
}

class StoryLoreMenuTest : public StoryToolsTest {
 protected:
  StoryWorkspaceInputs loreInputs(bool canCreate = true) {
    StoryWorkspaceInputs in = inputs();
    in.loadLoreCatalog = [] { return loreCatalog(); };
    // Without this callback the screen cannot create entities, so a name that matches nothing has
    // nothing to offer and the menu stays closed.
    if (canCreate) {
      in.createLoreEntity = [this](QString name) {
        created << name;
        return madeLore(LoreEntityRef{QStringLiteral("new"), name, QStringLiteral("bible:lore"), QString()});
      };
    }
    return in;
  }
  LoreLinkMenu* menu() { return find<LoreLinkMenu>(QStringLiteral("lore-link-menu")); }
  // The screen's own flag and the widget's real visibility must agree; either one alone could be
  // stale.
  bool menuShown() { return screen->isLoreMenuShown() && menu() != nullptr && menu()->isVisible(); }
  // The caret's line in the window.
  QRect caretLine() {
    const QRect line = editor()->cursorRect();
    // The editor reports the caret in viewport coordinates, while the menu's geometry is relative
    // to the window. Both have to be in the same system before they can be compared.
    return {editor()->viewport()->mapTo(host.get(), line.topLeft()), line.size()};
  }
  // Next to the caret's line, starting where the caret is, without covering
  // it, and inside the window.
  void expectBesideTheCaret() {
    const QRect caret = caretLine();
    const QRect shown = menu()->geometry();
    EXPECT_FALSE(shown.intersects(caret)) << caret.top() << " " << shown.top();
    // A gap of at most 8 pixels on either side. With a caret line from 100 to 115, a menu below it
    // must start between 116 and 123; a menu above it must end between 92 and 99.
    EXPECT_TRUE((shown.top() - caret.bottom() <= 8 && shown.top() > caret.bottom()) ||
                (caret.top() - shown.bottom() <= 8 && shown.bottom() < caret.top()))
        << caret.top() << "-" << caret.bottom() << " menu " << shown.top() << "-" << shown.bottom();
    // The menu starts at the caret unless that would push it past the right edge. In a window 1280
    // wide, a menu of 300 would start at 976 at the latest, leaving a margin of 4.
    EXPECT_EQ(shown.left(), std::min(caret.left(), host->width() - shown.width() - 4));
    EXPECT_TRUE(host->rect().contains(shown));
  }
  QStringList created;
};

TEST_F(StoryLoreMenuTest, TypingAnOpenLinkOffersMatchesAndKeysMoveWithinTheList) {
  open(loreInputs());
  editor()->clear();
  drainEvents();
  // Opening brackets alone are an empty query, which opens no menu. The first letters after them
  // do.
  type(QStringLiteral("Di [["));
  EXPECT_FALSE(screen->isLoreMenuShown());
  type(QStringLiteral("Ar"));
  ASSERT_TRUE(menuShown());
  EXPECT_EQ(menu()->parentWidget(), host.get());
  // A child widget and not a window of its own, so the editor keeps receiving the keys that the
  // next steps send to it.
  EXPECT_FALSE(menu()->isWindow());
  EXPECT_EQ(menu()->width(), LoreLinkMenu::kWidth);
  expectBesideTheCaret();
  ASSERT_EQ(screen->loreSuggestions().size(), 2u);
  EXPECT_EQ(screen->loreSuggestions()[0].name, QStringLiteral("Arven Keep"));
  EXPECT_EQ(screen->effectiveLoreHighlight(), 0);
  EXPECT_TRUE(menu()->findChild<QWidget*>(QStringLiteral("lore-suggestion-0"))->property("highlighted").toBool());
  // The highlight stops at both ends and does not wrap: Up at 0 stays at 0, and two Downs in a
  // list of two end at 1.
  key(Qt::Key_Up);
  EXPECT_EQ(screen->effectiveLoreHighlight(), 0);
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_EQ(screen->effectiveLoreHighlight(), 1);
  EXPECT_TRUE(menu()->findChild<QWidget*>(QStringLiteral("lore-suggestion-1"))->property("highlighted").toBool());
  key(Qt::Key_Up);
  EXPECT_EQ(screen->effectiveLoreHighlight(), 0);
  // The arrow keys were used up by the menu and changed nothing in the text.
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Di [[Ar"));
  // The menu follows the editor when the window changes size.
  screen->resize(1000, 700);
  drainEvents();
  expectBesideTheCaret();

  key(Qt::Key_Return);
  EXPECT_FALSE(screen->isLoreMenuShown());
  // Accepting replaces the typed part, so "[[Ar" becomes "[[Arven Keep]]", and leaves the caret
  // behind the closing brackets.
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Di [[Arven Keep]]"));
  EXPECT_EQ(editor()->textCursor().position(), editor()->toPlainText().size());
  // Text inserted by the menu has to travel the same way as typed text: first into the journal,
  // then through the debounced save. The journal is awaited first because the debounce starts only
  // after staging.
  ASSERT_TRUE(waitUntil([&] {
    for (const PendingDraftEntry& e : blockingWait(journal->pendingEntries())) {
      if (e.content == QStringLiteral("Di [[Arven Keep]]")) return true;
    }
    return false;
  }));
  ASSERT_TRUE(saveUntil([&] { return draft(QStringLiteral("a")) == QStringLiteral("Di [[Arven Keep]]"); }));
  // A single save of the final text. Fake time stood still while typing, so no half-typed link was
  // written.
  EXPECT_EQ(saves, QStringList{"a:Di [[Arven Keep]]"});
  EXPECT_EQ(screen->saveState().label().isEmpty(), false);
}

// A link opened on the editor's last visible line: the menu sits above that
// line when the window has no room under it.
TEST_F(StoryLoreMenuTest, TheMenuStaysBesideTheCaretLowInTheEditor) {
  open(loreInputs());
  editor()->clear();
  drainEvents();
  // Sixty line breaks push the last line well below the first screenful, so the editor has
  // scrolled when the link is typed there.
  editor()->setPlainText(QString(60, QLatin1Char('\n')));
  editor()->moveCursor(QTextCursor::End);
  drainEvents();
  type(QStringLiteral("[[Ar"));
  ASSERT_TRUE(menuShown());
  expectBesideTheCaret();
  // The window ends just under the caret's line.
  host->resize(1280, caretLine().bottom() + 30);
  drainEvents();
  type(QStringLiteral("v"));
  ASSERT_TRUE(menuShown());
  expectBesideTheCaret();
  // Being above is required only when the menu and its gap do not fit below, because the menu's
  // height depends on the fonts in use. A menu of 90, for example, needs 98 and finds 30.
  if (host->height() - caretLine().bottom() < menu()->height() + 8) {
    EXPECT_LT(menu()->geometry().bottom(), caretLine().top());
  }
}

TEST_F(StoryLoreMenuTest, AnExactNameOffersNoCreationAndAMissingOneIsCreatedWithEnter) {
  open(loreInputs());
  editor()->clear();
  // Lower case and a doubled space still count as the exact name, so the menu points to the
  // existing entity and leaves out the row for creating one.
  type(QStringLiteral("[[arven  keep"));
  ASSERT_TRUE(menuShown());
  auto* exact = menu()->findChild<QLabel*>(QStringLiteral("lore-menu-exact"));
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(exact->text(), QStringLiteral("Arven Keep sudah ada di lore — pilih untuk menautkan."));
  EXPECT_EQ(menu()->findChild<QWidget*>(QStringLiteral("lore-menu-create")), nullptr);

  editor()->clear();
  type(QStringLiteral("Lalu [[Zed"));
  ASSERT_TRUE(menuShown());
  // The menu may be shown with no suggestions at all, since the creation row is enough to open it.
  EXPECT_TRUE(screen->loreSuggestions().empty());
  auto* create = menu()->findChild<QLabel*>(QStringLiteral("lore-menu-create-text"));
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->text(), QStringLiteral("+  Buat entitas \"Zed\""));
  // The keypad's Enter is a different key code from Return, which other tests press. Both accept
  // the menu's choice.
  key(Qt::Key_Enter);
  EXPECT_EQ(created, QStringList{"Zed"});
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Lalu [[Zed]]"));
  EXPECT_FALSE(screen->isLoreMenuShown());
  // The created entity is in the catalogue from now on.
  type(QStringLiteral(" [[ze"));
  ASSERT_TRUE(menuShown());
  // The loader still returns only its two entries, so "Zed" can be found here only because the
  // screen added the created entity to its own catalogue.
  ASSERT_EQ(screen->loreSuggestions().size(), 1u);
  EXPECT_EQ(screen->loreSuggestions()[0].name, QStringLiteral("Zed"));
}

TEST_F(StoryLoreMenuTest, WithoutCreationANameWithoutMatchOpensNothingAndEscapeGivesEnterBack) {
  open(loreInputs(false));
  editor()->clear();
  type(QStringLiteral("[[Zed"));
  EXPECT_FALSE(screen->isLoreMenuShown());
  // The widget was not even built. After an Escape, in contrast, it still exists and is merely
  // hidden.
  EXPECT_EQ(menu(), nullptr);
  editor()->clear();
  type(QStringLiteral("[[Ar"));
  ASSERT_TRUE(menuShown());
  key(Qt::Key_Escape);
  EXPECT_FALSE(screen->isLoreMenuShown());
  EXPECT_FALSE(menu()->isVisible());
  // With the menu dismissed, Return belongs to the editor again and breaks the line, although the
  // caret still stands in an open link.
  key(Qt::Key_Return);
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("[[Ar\n"));
  // Keys other than the menu's reach the editor while it is shown.
  type(QStringLiteral("[[Ar"));
  ASSERT_TRUE(menuShown());
  key(Qt::Key_Backspace);
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("[[Ar\n[[A"));
}

TEST(LoreCatalogIndexTable, RanksAsTheSuggesterOverNamesNormalisedOnce) {
  // Holds the awkward names on purpose: two that become equal once case and spaces are normalised,
  // one with padding and one that is empty.
  std::vector<LoreEntityRef> catalog{{"1", "Arven Keep", "environment", ""},  {"2", "arven   keep", "faction", ""},
                                     {"3", "Varn Hollow", "faction", ""},     {"4", "Aria", "character", ""},
                                     {"5", "  Archive of Ar ", "bible:lore", ""}, {"6", "", "faction", ""}};
  LoreCatalogIndex index(catalog);
  for (const QString& query : {QStringLiteral("ar"), QStringLiteral("ARVEN  KEEP"), QStringLiteral("  "),
                               QStringLiteral("hollow"), QStringLiteral("zzz")}) {
    // The index must give the same answers as the plain suggester, including for a blank query and
    // one without matches, so the suggester serves as the expected value.
    EXPECT_EQ(index.suggest(query, LoreLinkSuggester::kMaxResults), LoreLinkSuggester::suggest(catalog, query))
        << query.toStdString();
    EXPECT_EQ(index.exactMatchOf(query), LoreLinkSuggester::exactMatchOf(catalog, query)) << query.toStdString();
  }
  index.append({"7", "ARVEN KEEP", "character", ""});
  index.append({"8", "Arc", "character", ""});
  // The plain catalogue gets the same two entries, so both sides stay comparable and the new ones
  // have positions 6 and 7.
  catalog.push_back({"7", "ARVEN KEEP", "character", ""});
  catalog.push_back({"8", "Arc", "character", ""});
  // Names starting with the query come in alphabetical order of their normalised form: "arc",
  // "archive of ar", "aria". The entry appended last is therefore first, and the three spellings
  // of "arven keep" fall outside the limit of 3.
  EXPECT_EQ(index.suggest(QStringLiteral("ar"), 3), (std::vector<LoreEntityRef>{catalog[7], catalog[4], catalog[3]}));
  // Seven names contain "ar", so a limit of 8 cuts nothing and the whole ranking is compared.
  EXPECT_EQ(index.suggest(QStringLiteral("ar"), 8), LoreLinkSuggester::suggest(catalog, QStringLiteral("ar")));
}

// --- Search and quick references ---------------------------------------------

TEST_F(StoryToolsTest, SearchOfSpacesFindsNothingAndAResultOfAnotherStoryOpensItsOwnDraft) {
  addStory(QStringLiteral("s2"), QStringLiteral("Laut Selatan"));
  addChapter(QStringLiteral("c9"), QStringLiteral("s2"), QStringLiteral("Pulau"));
  addScene(QStringLiteral("z"), QStringLiteral("s2"), QStringLiteral("c9"), QStringLiteral("Dermaga Naga"));
  // Each draft has its own text, so opening the wrong scene would show in the editor. None
  // contains "naga"; the one hit comes from the scene's title, whatever its case.
  repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("draf a"));
  repository->saveSceneDraft(QStringLiteral("b"), QStringLiteral("draf b"));
  repository->saveSceneDraft(QStringLiteral("z"), QStringLiteral("draf z"));
  open(inputs());
  click(QStringLiteral("writer-tool-Novel search"));
  click(QStringLiteral("novel-search-button"));
  answer(QStringLiteral("   "));
  // No value means that no search has finished yet. A blank query does finish, with an empty list,
  // and that is what shows the "no results" line.
  ASSERT_TRUE(waitUntil([&] { return screen->searchResults().has_value(); }));
  EXPECT_TRUE(screen->searchResults()->empty());
  auto* empty = find<QLabel>(QStringLiteral("novel-search-empty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), QStringLiteral("Tidak ada hasil."));

  click(QStringLiteral("novel-search-button"));
  answer(QStringLiteral("naga"));
  ASSERT_TRUE(waitUntil([&] { return !screen->searchResults()->empty(); }));
  auto* line = find(QStringLiteral("novel-search-result-z"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->findChild<QLabel*>(QStringLiteral("novel-search-hits"))->text(), QStringLiteral("1"));
  // Another scene is selected first, so the click has to replace a real selection and the editor's
  // content.
  screen->selectScene(QStringLiteral("b"), QStringLiteral("Menara"));
  QTest::mouseClick(line, Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(screen->selectedSceneId(), QStringLiteral("z"));
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("draf z"));
  EXPECT_EQ(find<QLabel>(QStringLiteral("scene-editor-heading"))->text(), QStringLiteral("Editing — Dermaga Naga"));
  // Scene "z" belongs to another story and has no row in this story's tree. The tree must drop its
  // current item rather than go on marking "b".
  EXPECT_EQ(find<QTreeWidget>(QStringLiteral("story-chapter-tree"))->currentItem(), nullptr);
}

TEST_F(StoryToolsTest, AnOvertakenSearchStopsAndNeverReplacesTheNewerResults) {
  std::optional<Completer<void>> held;
  held.emplace();
  std::vector<std::function<bool()>> stops;
  StoryWorkspaceInputs in = inputs();
  // Captures the test's locals by reference, while the screen lives until TearDown. No search may
  // therefore be started once the test body has ended.
  in.searchNovel = [&](QString query, std::function<bool()> overtaken) -> QCoro::Task<std::vector<NovelSearchResult>> {
    stops.push_back(overtaken);
    const bool older = query == QStringLiteral("dra");
    // The inner coroutine captures nothing and takes what it needs as parameters. Those are copied
    // into its frame, whereas captures would vanish with this temporary lambda while the older
    // search is still waiting.
    return [](bool wait, SharedFuture<void> gateFuture, QString q) -> QCoro::Task<std::vector<NovelSearchResult>> {
      if (wait) co_await gateFuture;
      // The query is returned as the scene title, so the shown result tells which search it came
      // from.
      co_return std::vector<NovelSearchResult>{{QStringLiteral("a"), q, QStringLiteral("Bab Satu"), 1}};
    }(older, held->future(), query);
  };
  open(std::move(in));
  screen->runNovelSearch(QStringLiteral("dra"));
  screen->runNovelSearch(QStringLiteral("dragon"));
  ASSERT_TRUE(waitUntil([&] { return screen->searchResults().has_value(); }));
  EXPECT_EQ(screen->searchResults()->at(0).sceneTitle, QStringLiteral("dragon"));
  ASSERT_EQ(stops.size(), 2u);
  // Each search has its own stop question. Starting the second one turns the first one's answer to
  // true and leaves its own at false.
  EXPECT_TRUE(stops[0]());
  EXPECT_FALSE(stops[1]());
  // Only now does the older search finish, after the newer results are on screen. The drains give
  // it time to deliver, and its result must be dropped.
  held->complete();
  drainEvents();
  drainEvents();
  EXPECT_EQ(screen->searchResults()->at(0).sceneTitle, QStringLiteral("dragon"));
}

TEST_F(StoryToolsTest, RepositorySearchStopsAtTheNextSliceOnceOvertaken) {
  // The loop includes its upper bound, so there is one row more than a slice holds and a full
  // search needs a second slice.
  for (int i = 0; i <= StoryRepositoryImpl::kSearchSliceRows; ++i) {
    addBeat(QStringLiteral("beat%1").arg(i), QStringLiteral("a"), QStringLiteral("naga"), i);
  }
  int asked = 0;
  // The question answers true the first time it is put. An empty result with a count of 1 shows
  // that the search stopped there, without asking again or returning part of the hits.
  const std::vector<NovelSearchResult> stopped =
      blockingWait(repository->searchNovel(QStringLiteral("naga"), [&] { return ++asked > 0; }));
  EXPECT_TRUE(stopped.empty());
  EXPECT_EQ(asked, 1);
  const std::vector<NovelSearchResult> full =
      blockingWait(repository->searchNovel(QStringLiteral("naga"), [] { return false; }));
  ASSERT_EQ(full.size(), 1u);
  // Hits from both slices are added up under the one scene they belong to.
  EXPECT_EQ(full[0].hitCount, StoryRepositoryImpl::kSearchSliceRows + 1);
}

TEST_F(StoryToolsTest, QuickReferencesAskForASceneThenShowItsCast) {
  StoryWorkspaceInputs in = inputs();
  open(std::move(in));
  // Before the automatic selection of the first scene.
  StoryWorkspaceInputs bare = inputs();
  // Built without a window and read before any event is processed, so the first scene has not been
  // selected yet and the hint for a missing scene can still be seen.
  auto early = std::make_unique<StoryWorkspaceScreen>(std::move(bare));
  auto* earlyPanel = early->findChild<CharacterQuickRefPanel*>(QStringLiteral("character-quick-refs"));
  ASSERT_NE(earlyPanel, nullptr);
  EXPECT_EQ(earlyPanel->findChild<QLabel*>()->text(), QStringLiteral("Pilih scene untuk melihat quick reference karakter."));
  early.reset();
  drainEvents();

  // Inserted after the screen opened, and only scene "b" gets the character. The panel has to load
  // its cast when the scene changes, and scene "a" shows the message for an empty one.
  exec(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name, biography) VALUES "
                      "('ada', 'p1', 'Ada', 'Lahir di laut')"));
  exec(QStringLiteral("INSERT INTO scene_characters (id, scene_id, character_id, role, sort_order) VALUES "
                      "('x1', 'b', 'ada', 'lead', 0)"));
  click(QStringLiteral("writer-tool-Character quick ref"));
  auto* panel = find<CharacterQuickRefPanel>(QStringLiteral("character-quick-refs"));
  ASSERT_EQ(screen->selectedSceneId(), QStringLiteral("a"));
  EXPECT_EQ(panel->findChild<QLabel*>()->text(), QStringLiteral("Belum ada karakter pada scene ini."));
  screen->selectScene(QStringLiteral("b"), QStringLiteral("Menara"));
  drainEvents();
  ASSERT_EQ(screen->quickRefs().size(), 1u);
  EXPECT_EQ(screen->quickRefs()[0].name, QStringLiteral("Ada"));
  EXPECT_NE(panel->findChild<QWidget*>(QStringLiteral("quick-ref-line")), nullptr);
}

// --- Export ------------------------------------------------------------------

TEST_F(StoryToolsTest, DocumentExportsWriteTheirFilesAndSaySo) {
  repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("Ombak pecah."));
  StoryWorkspaceInputs in = inputs();
  in.section = QStringLiteral("Export");
  open(std::move(in));
  // Both archive buttons exist as widgets but stay hidden, because these inputs supply no archive
  // callbacks.
  EXPECT_EQ(find(QStringLiteral("export-novel-workspace"))->isVisibleTo(screen.get()), false);
  EXPECT_EQ(find(QStringLiteral("import-novel-workspace"))->isVisibleTo(screen.get()), false);
  const QString folder = dir.path() + QStringLiteral("/exports/");
  const std::vector<std::pair<QString, QString>> cases{{QStringLiteral("export-markdown"), "Markdown diekspor: "},
                                                       {QStringLiteral("export-txt"), "TXT diekspor: "},
                                                       {QStringLiteral("export-docx"), "DOCX diekspor: "}};
  const QStringList files{"story.md", "story.txt", "story.docx"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    click(cases[i].first);
    const QString expected = cases[i].second + folder + files[static_cast<qsizetype>(i)];
    // Waits for the complete text, as the notice of the previous format may still be showing.
    ASSERT_TRUE(waitUntil([&] { return notice() == expected; })) << notice().toStdString();
    EXPECT_TRUE(QFile::exists(folder + files[static_cast<qsizetype>(i)]));
  }
}

TEST_F(StoryToolsTest, DocumentExportsSaveTheTypedTextFirstAndWriteNothingWhenThatSaveFails) {
  repository->saveSceneDraft(QStringLiteral("a"), QStringLiteral("Ombak pecah."));
  open(inputs());
  editor()->moveCursor(QTextCursor::End);
  type(QStringLiteral(" Kapal datang."));
  screen->setSection(QStringLiteral("Export"));
  drainEvents();
  const QString file = dir.path() + QStringLiteral("/exports/story.md");
  click(QStringLiteral("export-markdown"));
  ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Markdown diekspor: ") + file; }))
      << notice().toStdString();
  // The file holds the stored sentence and the typed one together. No fake time has passed, so the
  // export itself saved the edit before reading the draft.
  EXPECT_TRUE(QString::fromUtf8(readTextFile(file)).contains(QStringLiteral("Ombak pecah. Kapal datang.")));

  screen->setSection(QStringLiteral("Manuscript"));
  drainEvents();
  failSaves = true;
  type(QStringLiteral(" Lagi."));
  screen->setSection(QStringLiteral("Export"));
  drainEvents();
  // Removes the file of the successful export, so that its absence afterwards proves that the
  // failed one wrote nothing.
  QFile::remove(file);
  click(QStringLiteral("export-markdown"));
  ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Ekspor gagal: disk full"); })) << notice().toStdString();
  EXPECT_FALSE(QFile::exists(file));
  failSaves = false;
}

TEST_F(StoryToolsTest, WithoutASessionDocumentButtonsAreDisabledAndArchiveButtonsAbsent) {
  StoryWorkspaceInputs in;
  in.storyId = QStringLiteral("s1");
  in.section = QStringLiteral("Export");
  // With this callback the export button is shown, which lets the test see that it is disabled for
  // lack of a folder. The import button has no callbacks and stays hidden.
  in.exportWorkspace = [](QString, WorkspaceExportOptions, QString) -> QCoro::Task<QString> { co_return QString(); };
  open(std::move(in));
  for (const QString& name : {QStringLiteral("export-markdown"), QStringLiteral("export-txt"), QStringLiteral("export-docx")}) {
    EXPECT_FALSE(find<QPushButton>(name)->isEnabled()) << name.toStdString();
  }
  // An archive export needs the export folder, which only a session has.
  EXPECT_FALSE(find<QPushButton>(QStringLiteral("export-novel-workspace"))->isEnabled());
  EXPECT_FALSE(find(QStringLiteral("import-novel-workspace"))->isVisibleTo(screen.get()));
}

TEST_F(StoryToolsTest, AFailingDocumentExportShowsItsErrorAndStillReachesTheHandler) {
  // A plain file takes the place of the export folder, so no document can be created inside it.
  QFile blocker(dir.path() + QStringLiteral("/blocked"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  std::vector<QString> reported;
  // Collects what reaches the handler for unhandled errors. The notice alone is not enough: the
  // same failure has to arrive in both places.
  const auto previous = async::setUnhandledErrorHook(
      [&](std::exception_ptr error) { reported.push_back(async::describeException(error)); });
  StoryWorkspaceInputs in = inputs();
  in.section = QStringLiteral("Export");
  in.exportDirectory = blocker.fileName();
  open(std::move(in));
  click(QStringLiteral("export-markdown"));
  ASSERT_TRUE(waitUntil([&] { return !reported.empty(); }));
  async::setUnhandledErrorHook(previous);
  EXPECT_TRUE(notice().startsWith(QStringLiteral("Ekspor gagal: "))) << notice().toStdString();
  // Only requires some text after the prefix, because the wording of a file error depends on the
  // system.
  EXPECT_GT(notice().size(), QStringLiteral("Ekspor gagal: ").size());
}

// Replaces the dialogs, the file picker and the archive work by callbacks that read this fixture's
// members when they are called. A test can therefore change an outcome between two clicks without
// opening the screen again.
class StoryArchiveActionsTest : public StoryToolsTest {
 protected:
  StoryWorkspaceInputs archiveInputs() {
    StoryWorkspaceInputs in = inputs();
    in.section = QStringLiteral("Export");
    in.chooseExportOptions = [this](QWidget*) -> QCoro::Task<std::optional<WorkspaceExportOptions>> {
      co_return exportChoice;
    };
    // A plain function that passes on the task of a member coroutine. The arguments move into that
    // coroutine's frame, so an export held at the gate does not depend on this lambda's closure.
    in.exportWorkspace = [this](QString storyId, WorkspaceExportOptions options,
                                QString folder) -> QCoro::Task<QString> {
      return runExport(std::move(storyId), options, std::move(folder));
    };
    in.pickImportArchive = [this](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return picked; };
    in.preflightArchive = [this](QString file) -> QCoro::Task<std::shared_ptr<const WorkspaceArchivePreflight>> {
      // Thrown inside a coroutine, so the error is kept in the task and reaches the screen when it
      // awaits the result, as a failed check of a file would.
      if (failPreflight) throw StateError(QStringLiteral("Missing workspace export manifest"));
      co_return std::make_shared<FakePreflight>(file);
    };
    in.chooseImportOptions = [this](QWidget*, std::shared_ptr<const WorkspaceArchivePreflight> preflight)
        -> QCoro::Task<std::optional<WorkspaceImportOptions>> {
      seenRepresentation = preflight->characterRepresentation();
      co_return importChoice;
    };
    in.importWorkspace = [this](QString file, WorkspaceImportOptions options,
                                std::shared_ptr<const WorkspaceArchivePreflight> preflight)
        -> QCoro::Task<WorkspaceRestoreResult> {
      return runImport(std::move(file), options, std::move(preflight));
    };
    return in;
  }
  QCoro::Task<QString> runExport(QString storyId, WorkspaceExportOptions options, QString folder) {
    // Noted before the gate and the failure switch, so a held or failed export counts as started.
    exported << storyId;
    exportedRepresentation = options.representation;
    if (archiveGate) {
      const SharedFuture<void> opened = archiveGate->future();
      co_await opened;
    }
    if (failArchive) throw StateError(QStringLiteral("Workspace export verification failed"));
    co_return folder + QStringLiteral("/novel-s1.zelkworkspace");
  }
  QCoro::Task<WorkspaceRestoreResult> runImport(QString file, WorkspaceImportOptions options,
                                                std::shared_ptr<const WorkspaceArchivePreflight> preflight) {
    // Joins the file and the preflight's path. Equal halves show that the screen passed on the
    // preflight belonging to the picked file. Failed imports are listed too.
    imported << file + QLatin1Char('|') + (preflight ? preflight->sourcePath() : QString());
    if (failArchive) throw StateError(QStringLiteral("Workspace already exists: s1"));
    // Skipping gives no restored links and the skipped flag; any other choice gives three links.
    // The two lead to different notices.
    co_return options.collision == WorkspaceImportCollisionChoice::skip ? WorkspaceRestoreResult{0, true}
                                                                        : WorkspaceRestoreResult{3, false};
  }
  QPushButton* exportButton() { return find<QPushButton>(QStringLiteral("export-novel-workspace")); }
  QPushButton* importButton() { return find<QPushButton>(QStringLiteral("import-novel-workspace")); }
  void expectNotice(const QString& text) {
    EXPECT_TRUE(waitUntil([&] { return notice() == text; })) << notice().toStdString();
    // Checked as soon as the notice is up, so the screen must have released both buttons by then,
    // after a failure as well as after a success.
    EXPECT_TRUE(exportButton()->isEnabled());
    EXPECT_TRUE(importButton()->isEnabled());
    // Puts a neutral notice in place, so that the text just matched cannot satisfy the next wait.
    host->findChild<NoticeHost*>()->show(QStringLiteral("-"));
  }

  // No value stands for a cancelled options dialog; the same holds for the import choice and the
  // picked file.
  std::optional<WorkspaceExportOptions> exportChoice =
      WorkspaceExportOptions{WorkspaceCharacterRepresentation::embeddedSnapshot};
  std::optional<WorkspaceImportOptions> importChoice = WorkspaceImportOptions{WorkspaceImportCollisionChoice::fail};
  std::optional<QString> picked = QStringLiteral("/tmp/in.zelkworkspace");
  std::optional<QString> seenRepresentation;
  std::optional<WorkspaceCharacterRepresentation> exportedRepresentation;
  std::optional<Completer<void>> archiveGate;
  bool failPreflight = false;
  bool failArchive = false;
  QStringList exported;
  QStringList imported;
};

TEST_F(StoryArchiveActionsTest, ExportAndImportReportEachOutcome) {
  open(archiveInputs());
  ASSERT_TRUE(exportButton()->isVisibleTo(screen.get()));
  ASSERT_TRUE(importButton()->isVisibleTo(screen.get()));
  const QString folder = dir.path() + QStringLiteral("/exports");

  exportButton()->click();
  expectNotice(QStringLiteral("Novel workspace diekspor: ") + folder + QStringLiteral("/novel-s1.zelkworkspace"));
  EXPECT_EQ(exported, QStringList{"s1"});
  EXPECT_EQ(exportedRepresentation, WorkspaceCharacterRepresentation::embeddedSnapshot);

  importButton()->click();
  expectNotice(QStringLiteral("Novel workspace diimpor: 3 link dipulihkan."));
  EXPECT_EQ(seenRepresentation, QStringLiteral("embedded_snapshot"));
  EXPECT_EQ(imported, QStringList{"/tmp/in.zelkworkspace|/tmp/in.zelkworkspace"});

  importChoice = WorkspaceImportOptions{WorkspaceImportCollisionChoice::skip};
  importButton()->click();
  expectNotice(QStringLiteral("Impor dilewati: workspace sudah ada."));

  failArchive = true;
  exportButton()->click();
  expectNotice(QStringLiteral("Ekspor Novel workspace gagal: Workspace export verification failed"));
  importButton()->click();
  expectNotice(QStringLiteral("Impor Novel workspace gagal: Workspace already exists: s1"));
  failArchive = false;
  failPreflight = true;
  importButton()->click();
  expectNotice(QStringLiteral("Impor Novel workspace gagal: Missing workspace export manifest"));
  // The completed, the skipped and the failed import were started. The one whose preflight failed
  // was not, which keeps the count at 3.
  EXPECT_EQ(imported.size(), 3);
}

TEST_F(StoryArchiveActionsTest, CancellingLeavesBothButtonsAndARunningActionDisablesBoth) {
  open(archiveInputs());
  // Three ways to back out, one after another: the export options, the file picker, and the import
  // options after a file was picked. None may start any work, show a notice or leave a button
  // disabled.
  exportChoice.reset();
  exportButton()->click();
  drainEvents();
  picked.reset();
  importButton()->click();
  drainEvents();
  picked = QStringLiteral("/tmp/in.zelkworkspace");
  importChoice.reset();
  importButton()->click();
  drainEvents();
  EXPECT_TRUE(exported.isEmpty());
  EXPECT_TRUE(imported.isEmpty());
  EXPECT_TRUE(exportButton()->isEnabled());
  EXPECT_TRUE(importButton()->isEnabled());
  EXPECT_EQ(notice(), QStringLiteral("<none>"));

  exportChoice = WorkspaceExportOptions{WorkspaceCharacterRepresentation::fork};
  // Holds the export in progress so that the busy state can be observed. It locks the import
  // button too, since one flag covers both actions.
  archiveGate.emplace();
  exportButton()->click();
  drainEvents();
  EXPECT_TRUE(screen->isArchiveBusy());
  EXPECT_FALSE(exportButton()->isEnabled());
  EXPECT_FALSE(importButton()->isEnabled());
  archiveGate->complete();
  ASSERT_TRUE(waitUntil([&] { return !screen->isArchiveBusy(); }));
  EXPECT_TRUE(exportButton()->isEnabled());
  EXPECT_TRUE(importButton()->isEnabled());
}

}  // namespace
}  // namespace zelk::testing
