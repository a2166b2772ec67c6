// What is typed on a poster reaches the project's disk at once, long before
// its delayed save: a process that ends with the text unsaved leaves it in
// the edit journal, and the next open stores it where it was typed. A text
// whose save the database refused (another program holds its write lock)
// stays unsaved with the session, shown or not, and an end that cannot
// wait keeps it.
#include "app/bootstrap/app_kept_edit_kinds.h"
#include "core/platform/file_system.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/poster/application/asset_poster_store.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_text.h"
#include "features/weapon/application/create_weapon_service.h"
#include "features/weapon/data/weapon_repository_impl.h"
#include "features/weapon/presentation/weapon_poster.h"
#include "features/weapon/presentation/weapon_poster_view.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/kept_edits.h"
#include "project_store/persistence/kept_edits_waiting.h"
#include "project_store/persistence/project_store_providers.h"
#include "shell/shell_fixture.h"
#include "support/fake_clock.h"
#include "support/fold_write_hold.h"
#include "support/sqlite_shell.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::waitUntil;

QString keptJournalFolder() {
  static const QTemporaryDir folder;
  return folder.path() + QStringLiteral("/kept-edits");
}

class PosterEditJournalTest : public testing::ShellTest {
 protected:
  PosterEditJournalTest()
      : testing::ShellTest({keptEditsFolderProvider.overrideWithValue(keptJournalFolder()), appKeptEditKindsOverride()}) {
    fs::removeRecursiveQuietly(keptJournalFolder());
    window.resize(1400, 900);
    window.show();
  }
  ~PosterEditJournalTest() override {
    delete view;
    testing::drainEvents();
  }

  // A weapon "Kris" and its sheet.
  void openWithWeapon() {
    package = createPackage();
    open();
    weaponId = CreateWeaponService(session->database(), *package, clock).create(QStringLiteral("Kris"),
                                                                              package->projectId());
    showSheet();
  }
  void open() { session = blockingWait(container->notifier(projectSessionProvider)->openProject(package->projectId())); }
  void close() {
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    session.reset();
  }
  void showSheet() {
    const std::optional<WeaponModel> weapon =
        blockingWait(WeaponRepositoryImpl(session->database(), package->projectId()).getWeapon(weaponId));
    view = new WeaponPosterView(*container, weaponId, weapon, &window);
    view->resize(1200, 800);
    view->show();
    testing::drainEvents();
  }
  void leaveSheet() {
    delete view;
    view = nullptr;
    testing::drainEvents();
  }
  PosterText* text(const QString& name) { return view->poster()->stack()->findChild<PosterText*>(name); }
  // A copy of the package as a kill would leave it now (its lock left out,
  // as a dead owner's is set aside at the next open). A kill takes the disk
  // in one instant, a copy file by file: one the open project renames away
  // between the listing and its read (the database's record on its way) is
  // no fault of the package, and the copy is taken again.
  QString diskAtAKill() {
    const QString copy = disks.path() + QStringLiteral("/%1").arg(++kills);
    for (int attempt = 1;; ++attempt) {
      try {
        fs::copyRecursive(package->root(), copy);
        break;
      } catch (const FileSystemException& error) {
        if (error.kind() != FileSystemErrorKind::NotFound || attempt == 5) throw;
        fs::removeRecursive(copy);
      }
    }
    fs::removeFileQuietly(copy + QStringLiteral("/.project.lock"));
    fs::removeFileQuietly(copy + QStringLiteral("/session.lock"));
    return copy;
  }
  void restoreDisk(const QString& copy) {
    fs::removeRecursive(package->root());
    fs::copyRecursive(copy, package->root());
  }
  // Types over the text, without Return: the delayed save has not run.
  void typeOver(PosterText* field, const QString& typed) {
    field->startEditing();
    if (auto* line = qobject_cast<QLineEdit*>(field->editor())) {
      line->selectAll();
      QTest::keyClicks(line, typed);
    } else {
      auto* lines = qobject_cast<QPlainTextEdit*>(field->editor());
      lines->selectAll();
      QTest::keyClicks(lines, typed);
    }
  }
  void pressReturn(PosterText* field) { QTest::keyClick(field->editor(), Qt::Key_Return); }

  // Public: the table of fields below names them.
 public:
  QString storedName() {
    return testing::sqliteShell(package->databaseFile(),
                                QStringLiteral("SELECT name FROM weapons WHERE asset_id = '%1';").arg(weaponId))
        .trimmed();
  }
  // Read from the package, whether the project is open or not.
  QString storedSubtitle() {
    const AssetPosterStore store(package->assetsDirectory(), [] { return std::int64_t{0}; });
    return blockingWait(store.read(weaponId)).field(QStringLiteral("subtitle")).value_or(QStringLiteral("<none>"));
  }

 protected:
  // What the project's edit journal holds on disk, as target and text.
  std::map<QString, QString> journaled() {
    DurableDraftJournal journal(package->recoveryDirectory() + QStringLiteral("/edit-journal"), package->root());
    std::map<QString, QString> entries;
    for (const PendingDraftEntry& entry : blockingWait(journal.pendingEntries())) entries[entry.sceneId] = entry.content;
    return entries;
  }
  std::vector<KeptEdit> keptEdits() {
    for (const KeptEditsRecord& record : blockingWait(KeptEdits::list(keptJournalFolder()))) {
      if (record.projectId == package->projectId()) return record.edits;
    }
    return {};
  }
  std::vector<WaitingKeptEdit> waiting() { return container->read(keptEditsWaitingProvider); }

  QWidget window;
  QTemporaryDir disks;
  int kills = 0;
  WeaponPosterView* view = nullptr;
  testing::FakeClock clock;
  std::optional<ProjectPackage> package;
  std::shared_ptr<ProjectSession> session;
  QString weaponId;
};

struct JournaledPosterField {
  const char* name;
  const char* text;  // the poster text's object name
  const char* target;  // under the weapon's id
  QString (PosterEditJournalTest::*stored)();
  const char* storedBefore;
};

const JournaledPosterField kJournaledPosterFields[] = {
    {"a value of the weapon's own row", "poster-core-name", "poster-core/%1/name", &PosterEditJournalTest::storedName,
     "Kris"},
    {"a text of the poster's document", "poster-text-subtitle", "poster/%1/subtitle",
     &PosterEditJournalTest::storedSubtitle, "<none>"},
};

// The process is killed while the delayed save still waits: the disk as it
// is then (the package copied while the project is open) holds the text in
// the journal, and the next open stores it, its field unchanged since.
TEST_F(PosterEditJournalTest, TextTypedOnAPosterIsOnDiskAtOnceAndStoredAtTheNextOpenAfterAKill) {
  for (const JournaledPosterField& c : kJournaledPosterFields) {
    SCOPED_TRACE(c.name);
    openWithWeapon();
    const QString target = QString::fromLatin1(c.target).arg(weaponId);
    PosterText* field = text(QString::fromLatin1(c.text));
    ASSERT_NE(field, nullptr);
    typeOver(field, QStringLiteral("Keris Naga"));
    ASSERT_TRUE(waitUntil([&] { return journaled()[target] == QStringLiteral("Keris Naga"); }))
        << "the journal holds " << journaled()[target].toStdString();
    EXPECT_TRUE(field->holdsUnsavedEdit()) << "written before the delayed save";
    EXPECT_EQ((this->*c.stored)(), QString::fromLatin1(c.storedBefore));
    const QString killedAt = diskAtAKill();

    // The package goes back to what the kill left once this process let go.
    leaveSheet();
    close();
    restoreDisk(killedAt);
    open();
    EXPECT_TRUE(waitUntil([&] { return (this->*c.stored)() == QStringLiteral("Keris Naga"); }))
        << "stored: " << (this->*c.stored)().toStdString();
    EXPECT_TRUE(waiting().empty());
    EXPECT_TRUE(journaled().empty()) << "taken back by the open";
    EXPECT_TRUE(keptEdits().empty()) << "nothing left to offer";
    close();
  }
}

// Saves report late: the save of an older text never takes away the entry
// of a newer one, and a closed project's package takes nothing more.
TEST_F(PosterEditJournalTest, TheJournalHoldsTheNewestTextWhicheverSaveReportsLast) {
  package = createPackage();
  open();
  const QString target = QStringLiteral("poster/w1/tagline");
  session->journalEdit(target, QStringLiteral("Angin"), QStringLiteral("Lama"));
  session->journalEdit(target, QStringLiteral("Angin utara"), QStringLiteral("Lama"));
  session->journaledEditSaved(target, QStringLiteral("Angin"));
  blockingWait(session->settleEditJournal());
  EXPECT_EQ(journaled(), (std::map<QString, QString>{{target, QStringLiteral("Angin utara")}}));
  using Texts = std::vector<std::pair<QString, QString>>;
  EXPECT_EQ(session->unsavedTexts(), (Texts{{target, QStringLiteral("Angin utara")}}));
  EXPECT_EQ(session->unsavedBase(target), QStringLiteral("Lama"));

  session->journaledEditSaved(target, QStringLiteral("Angin utara"));
  blockingWait(session->settleEditJournal());
  EXPECT_TRUE(journaled().empty());
  EXPECT_TRUE(session->unsavedTexts().empty());

  const std::shared_ptr<ProjectSession> closed = session;
  close();
  closed->journalEdit(target, QStringLiteral("Sesudah"), std::nullopt);
  blockingWait(closed->settleEditJournal());
  EXPECT_TRUE(journaled().empty()) << "nothing written into a closed project";
}

// An end that cannot wait while the journal still writes an older text:
// the journal is left with the text the end keeps, so the next open finds
// that one alone and never offers the older one against it.
TEST_F(PosterEditJournalTest, AnEndThatCannotWaitLeavesTheJournalWithTheTextItKeeps) {
  openWithWeapon();
  const QString target = QStringLiteral("poster-core/%1/name").arg(weaponId);
  session->journalEdit(target, QStringLiteral("Keris"), QStringLiteral("Kris"));
  blockingWait(session->settleEditJournal());
  // Still on its way to the disk when the process ends.
  session->journalEdit(target, QStringLiteral("Keris Naga"), QStringLiteral("Kris"));
  KeptEdits::keep(*session, keptJournalFolder(), DateTime::fromSecondsSinceEpoch(100, true));
  const QString endedAt = diskAtAKill();

  leaveSheet();
  close();
  restoreDisk(endedAt);
  open();
  EXPECT_TRUE(waitUntil([&] { return storedName() == QStringLiteral("Keris Naga"); })) << storedName().toStdString();
  EXPECT_TRUE(waiting().empty()) << "an older text offered: " << (waiting().empty() ? "" : waiting()[0].text.toStdString());
  EXPECT_TRUE(keptEdits().empty());
  EXPECT_TRUE(journaled().empty());
  close();
}

// Typed and saved, typed back, or dropped with Escape: nothing is left in
// the journal to come back at the next open.
TEST_F(PosterEditJournalTest, AnEntryGoesOnceItsTextIsSavedOrLetGo) {
  openWithWeapon();
  const QString target = QStringLiteral("poster-core/%1/name").arg(weaponId);
  PosterText* name = text(QStringLiteral("poster-core-name"));
  ASSERT_NE(name, nullptr);

  typeOver(name, QStringLiteral("Keris"));
  pressReturn(name);
  ASSERT_TRUE(waitUntil([&] { return storedName() == QStringLiteral("Keris"); }));
  EXPECT_TRUE(waitUntil([&] { return journaled().empty(); })) << "saved: its entry goes";

  typeOver(name, QStringLiteral("Tombak"));
  ASSERT_TRUE(waitUntil([&] { return journaled()[target] == QStringLiteral("Tombak"); }));
  QTest::keyClick(name->editor(), Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return journaled().empty(); })) << "dropped: its entry goes";
  EXPECT_FALSE(session->journaledEdit(target).has_value());
  EXPECT_EQ(storedName(), QStringLiteral("Keris"));
}

// Another program holds the database's write lock while a weapon's name is
// typed: the save fails, the text stays unsaved with the session, and an end
// that cannot wait keeps it, whether the sheet still shows it or was left.
// At the next open, the lock gone, it is stored.
TEST_F(PosterEditJournalTest, ASaveTheWriteLockRefusedIsKeptAtAForcedExitShownOrLeft) {
  for (const bool left : {false, true}) {
    SCOPED_TRACE(left ? "the sheet left" : "the sheet shown");
    openWithWeapon();
    const QString target = QStringLiteral("poster-core/%1/name").arg(weaponId);
    // The refusal comes at once rather than after the usual wait.
    session->database().query(QStringLiteral("PRAGMA busy_timeout = 20"));
    std::unique_ptr<ProjectDatabase> other = ProjectDatabaseService().open(package->databaseFile());
    other->execute(QStringLiteral("BEGIN IMMEDIATE"));

    PosterText* name = text(QStringLiteral("poster-core-name"));
    ASSERT_NE(name, nullptr);
    typeOver(name, QStringLiteral("Keris Naga"));
    pressReturn(name);
    ASSERT_TRUE(waitUntil([&] { return name->isUnsaved(); }));
    EXPECT_EQ(storedName(), QStringLiteral("Kris"));
    if (left) {
      leaveSheet();
      EXPECT_EQ(session->heldEdit(target), QStringLiteral("Keris Naga")) << "held by the session";
    }
    EXPECT_TRUE(session->hasUnsavedEdits()) << "the save chip says unsaved";

    // The end that cannot wait: the process ends right after it, with the
    // package as it is then; the other program lets go later.
    KeptEdits::keep(*session, keptJournalFolder(), DateTime::fromSecondsSinceEpoch(100, true));
    const QString endedAt = diskAtAKill();
    const std::vector<KeptEdit> kept = keptEdits();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].target, target);
    EXPECT_EQ(kept[0].text, QStringLiteral("Keris Naga"));
    EXPECT_EQ(kept[0].base, QStringLiteral("Kris"));

    other->execute(QStringLiteral("ROLLBACK"));
    other->close();
    other.reset();
    leaveSheet();
    close();
    restoreDisk(endedAt);
    EXPECT_EQ(storedName(), QStringLiteral("Kris"));

    open();
    EXPECT_TRUE(waitUntil([&] { return storedName() == QStringLiteral("Keris Naga"); })) << storedName().toStdString();
    EXPECT_TRUE(waiting().empty());
    EXPECT_TRUE(keptEdits().empty()) << "stored: its record goes";
    EXPECT_TRUE(journaled().empty());
    close();
  }
}

// Typed and committed while a write of the fold holds the owner's gate (its
// first of a round, on a slow disk): the typing reaches the journal at once,
// the commit leaves the window turning and awaits its save, and the value
// lands once the gate opens. A later commit that finds the gate open while
// an earlier one's pass is still on its way lands after it.
TEST_F(PosterEditJournalTest, ACoreTextCommittedWhileAFoldWriteHoldsTheGateLandsOnceItOpensInTheOrderTyped) {
  openWithWeapon();
  const QString target = QStringLiteral("poster-core/%1/name").arg(weaponId);
  PosterText* name = text(QStringLiteral("poster-core-name"));
  ASSERT_NE(name, nullptr);
  const struct {
    const char* how;
    const char* typed;
    std::function<void()> commit;
  } commits[] = {
      {"Return", "Keris", [&] { pressReturn(name); }},
      {"focus leaving", "Keris Naga",
       [&] {
         QFocusEvent out(QEvent::FocusOut);
         QCoreApplication::sendEvent(name->editor(), &out);
       }},
  };
  for (const auto& c : commits) {
    SCOPED_TRACE(c.how);
    const QString typed = QString::fromLatin1(c.typed);
    const QString before = storedName();
    {
      testing::FoldWriteHold fold(session->database());
      typeOver(name, typed);
      EXPECT_TRUE(waitUntil([&] { return journaled()[target] == typed; })) << "the journal waits for no gate";
      c.commit();
      EXPECT_TRUE(fold.holding()) << "the commit held the window until the fold's write ended";
      EXPECT_FALSE(name->isEditing());
      EXPECT_TRUE(name->holdsUnsavedEdit()) << "awaits its save";
      EXPECT_EQ(storedName(), before);
      fold.release();
    }
    EXPECT_TRUE(waitUntil([&] { return storedName() == typed; })) << storedName().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !name->holdsUnsavedEdit(); }));
    EXPECT_FALSE(name->isUnsaved());
    EXPECT_TRUE(waitUntil([&] { return journaled().count(target) == 0; })) << "taken back once stored";
  }

  // The first commit's pass is handed as the fold's write ends, and taken
  // on a later turn of the window; the second commit comes before that turn.
  const auto commitNow = [&](const QString& typed) {
    name->startEditing();
    qobject_cast<QLineEdit*>(name->editor())->setText(typed);
    pressReturn(name);
  };
  auto fold = std::make_unique<testing::FoldWriteHold>(session->database());
  commitNow(QStringLiteral("Badik"));
  fold->release();
  fold.reset();
  commitNow(QStringLiteral("Badik Bugis"));
  EXPECT_TRUE(waitUntil([&] { return storedName() == QStringLiteral("Badik Bugis"); })) << storedName().toStdString();
  testing::drainEvents();
  EXPECT_TRUE(waitUntil([&] { return !PosterText::anyAwaitsItsSave(); }));
  EXPECT_EQ(storedName(), QStringLiteral("Badik Bugis")) << "the earlier text landed last";
  close();
}

}  // namespace
}  // namespace zelk
