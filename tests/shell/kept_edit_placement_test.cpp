// Edits kept at a forced exit that the draft journal did not take (a
// poster's text, notes, a specification field, a draft the journal
// refused), taken back at the next open: stored at once while the target
// still stores what the edit started from, otherwise named in words and
// shown beside the text the target holds now, for the user to choose. The
// text a choice replaces is held until the user drops it. A waiting edit is
// in the way of no backup and no close, and its record stays on disk until
// it is stored or dropped. A record too large to read is left unread and
// named in the log.
#include "app/bootstrap/app_kept_edit_kinds.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/daos/weapon_dao.h"
#include "database/project/project_database.h"
#include "design_system/zelk_confirm_dialog.h"
#include "features/character/application/character_identity_actions.h"
#include "features/character/application/create_character_service.h"
#include "features/poster/application/asset_poster_store.h"
#include "features/poster/application/poster_providers.h"
#include "features/weapon/application/create_weapon_service.h"
#include "features/project_resilience/application/project_resilience_controller.h"
#include "features/workspace/presentation/kept_edits_notice.h"
#include "features/workspace/presentation/text_lines_preview.h"
#include "features/workspace/presentation/workspace_notice_band.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/kept_edits.h"
#include "project_store/persistence/kept_edits_waiting.h"
#include "project_store/persistence/project_store_providers.h"
#include "shell/shell_fixture.h"
#include "support/answer_question.h"
#include "support/fake_clock.h"
#include "support/fold_write_hold.h"
#include "support/sqlite_shell.h"
#include "support/sync_probe.h"
#include "support/ui_hold_meter.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::waitUntil;

QString keptPlacementFolder() {
  static const QTemporaryDir folder;
  return folder.path() + QStringLiteral("/kept-edits");
}

const QString kSynopsis = QStringLiteral("poster/hero/synopsis");

QCoro::Task<void> refusedByTheDisk() {
  throw StateError(QStringLiteral("database or disk is full"));
  co_return;
}

QStringList loggedWarnings;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg) loggedWarnings << message;
}

class KeptEditPlacementTest : public testing::ShellTest {
 protected:
  KeptEditPlacementTest()
      : testing::ShellTest(
            {keptEditsFolderProvider.overrideWithValue(keptPlacementFolder()), appKeptEditKindsOverride()}) {
    fs::removeRecursiveQuietly(keptPlacementFolder());
  }

  QString shellQuery(const QString& sql) { return testing::sqliteShell(package->databaseFile(), sql).trimmed(); }
  // A new project with a supporting asset "Iron Coat" whose protection is
  // "Lama"; the target of that field.
  QString seedSpecification() {
    package = createPackage();
    open();
    session->database().assetDao().createStandaloneAsset(QStringLiteral("r1"), package->projectId(),
                                                         QStringLiteral("armor"), QStringLiteral("Iron Coat"),
                                                         clock.now());
    shellQuery("INSERT INTO supporting_asset_profiles (asset_id, asset_type, protection) VALUES ('r1', 'armor', 'Lama');");
    return QStringLiteral("supporting-specification/r1/protection");
  }
  QString storedSpecification() {
    return shellQuery("SELECT protection FROM supporting_asset_profiles WHERE asset_id = 'r1';");
  }
  // A new project with a weapon "Kris" whose concept is "Lama"; the target
  // of that value on its poster.
  QString seedWeaponConcept() {
    package = createPackage();
    open();
    weaponId = CreateWeaponService(session->database(), *package, clock).create(QStringLiteral("Kris"),
                                                                              package->projectId());
    session->database().weaponDao().updatePosterFields(weaponId, {.description = QStringLiteral("Lama")}, clock.now());
    return QStringLiteral("poster-core/%1/concept").arg(weaponId);
  }
  QString storedWeaponConcept() {
    return shellQuery(QStringLiteral("SELECT description FROM weapons WHERE asset_id = '%1';").arg(weaponId));
  }

  // Poster "hero" of an asset "Iron Coat", its synopsis stored as "Yang lama".
  void openWithPoster() {
    package = createPackage();
    open();
    session->database().assetDao().createStandaloneAsset(QStringLiteral("hero"), package->projectId(),
                                                         QStringLiteral("armor"), QStringLiteral("Iron Coat"),
                                                         clock.now());
    blockingWait(posters()->setField(QStringLiteral("hero"), QStringLiteral("synopsis"), QStringLiteral("Yang lama")));
  }
  void open() { session = blockingWait(container->notifier(projectSessionProvider)->openProject(package->projectId())); }
  void close() {
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    session.reset();
  }
  std::shared_ptr<AssetPosterStore> posters() { return container->read(assetPosterStoreProvider); }
  QString synopsis() {
    return blockingWait(posters()->read(QStringLiteral("hero"))).field(QStringLiteral("synopsis")).value_or("<none>");
  }

  // The poster's refused edit is held by the session when the app must end
  // at once: the record takes it, and the process ends without its close.
  void keepAtForcedExit(const QString& text, std::optional<QString> base) {
    ASSERT_TRUE(session->holdUnkeptEdit({kSynopsis, text, [] { return refusedByTheDisk(); }, base}));
    KeptEdits::keep(*session, keptPlacementFolder(), DateTime::fromSecondsSinceEpoch(100, true));
    session->keepUnsavedEditsOnClose();
    close();
  }
  bool recordKept() { return fs::exists(KeptEdits::recordFileOf(keptPlacementFolder(), package->projectId())); }
  std::vector<KeptEdit> recorded() {
    const std::vector<KeptEditsRecord> records = blockingWait(KeptEdits::list(keptPlacementFolder()));
    return records.empty() ? std::vector<KeptEdit>() : records.front().edits;
  }
  std::vector<WaitingKeptEdit> waiting() { return container->read(keptEditsWaitingProvider); }
  std::shared_ptr<KeptEditsWaiting> waitingEdits() { return container->notifier(keptEditsWaitingProvider); }

  // The notice as the workspace shows it, in the band above a pane that
  // takes the rest.
  // `text`, typed into `target` and refused by the disk, kept at a forced
  // end: the next open offers it, alone.
  void keepThroughAForcedEnd(const QString& target, const QString& text) {
    ASSERT_TRUE(session->holdUnkeptEdit({target, text, [] { return refusedByTheDisk(); }}));
    KeptEdits::keep(*session, keptPlacementFolder(), DateTime::fromSecondsSinceEpoch(100, true));
    session->keepUnsavedEditsOnClose();
    close();
    open();
    ASSERT_EQ(waiting().size(), 1u);
  }
  KeptEditsNotice* showNotice(QSize size = QSize(1290, 735)) {
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    band = new WorkspaceNoticeBand(window.get());
    auto* notice = new KeptEditsNotice(*container, band);
    band->addNotice(notice);
    column->addWidget(band);
    column->addWidget(new QWidget(window.get()), 1);
    window->resize(size);
    window->show();
    testing::drainEvents();
    return notice;
  }
  QWidget* lineOf(KeptEditsNotice* notice, const WaitingKeptEdit& edit) {
    return notice->findChild<QWidget*>(QStringLiteral("kept-edit-%1").arg(edit.id));
  }
  static QString shownText(QWidget* line, const char* name) {
    auto* text = line->findChild<TextLinesPreview*>(QString::fromLatin1(name));
    return text != nullptr ? text->text() : QStringLiteral("<none>");
  }
  // Every text the notice shows, for what it must never show.
  static QString allTextOf(QWidget* notice) {
    QStringList texts;
    for (QLabel* label : notice->findChildren<QLabel*>()) texts << label->text();
    for (QPushButton* button : notice->findChildren<QPushButton*>()) texts << button->text();
    return texts.join(QLatin1Char('\n'));
  }

  testing::FakeClock clock;
  std::optional<ProjectPackage> package;
  std::shared_ptr<ProjectSession> session;
  QString weaponId;
  std::unique_ptr<QWidget> window;
  WorkspaceNoticeBand* band = nullptr;
};

TEST_F(KeptEditPlacementTest, APosterEditIsStoredAtOnceOnlyWhileThePosterStillHoldsWhatItStartedFrom) {
  struct Case {
    const char* name;
    std::optional<QString> base;
    // Stored meanwhile, by another editor of the same poster.
    std::optional<QString> changedTo;
    bool storedAtOnce;
  };
  const Case cases[] = {
      {"unchanged since the edit began", QStringLiteral("Yang lama"), std::nullopt, true},
      {"changed since the edit began", QStringLiteral("Yang lama"), QStringLiteral("Yang lain"), false},
      {"a record that does not say", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openWithPoster();
    if (c.changedTo) blockingWait(posters()->setField(QStringLiteral("hero"), QStringLiteral("synopsis"), *c.changedTo));
    const QString before = synopsis();
    keepAtForcedExit(QStringLiteral("Yang baru"), c.base);
    ASSERT_TRUE(recordKept());

    open();
    if (c.storedAtOnce) {
      EXPECT_EQ(synopsis(), QStringLiteral("Yang baru"));
      EXPECT_TRUE(waiting().empty());
      EXPECT_FALSE(recordKept()) << "stored: its record goes";
    } else {
      EXPECT_EQ(synopsis(), before) << "nothing replaced behind the user's back";
      ASSERT_EQ(waiting().size(), 1u);
      EXPECT_EQ(waiting()[0].target, kSynopsis);
      EXPECT_EQ(waiting()[0].label, QStringLiteral("Synopsis on the poster of \u201CIron Coat\u201D"));
      EXPECT_TRUE(waiting()[0].current == before) << "shown beside the kept text";
      EXPECT_FALSE(waiting()[0].gone);
      EXPECT_TRUE(recordKept()) << "on disk until it is stored";
    }
    // No editor is open, and nothing is in the way of a backup or a close.
    EXPECT_FALSE(session->hasUnsavedEdits());
    EXPECT_NO_THROW(blockingWait(ProjectResilienceController(session).createBackup()));
    close();
    EXPECT_FALSE(openProjectId().has_value());
    EXPECT_EQ(recordKept(), !c.storedAtOnce);
    if (c.storedAtOnce) continue;

    // Offered again at the next open; the user, both texts before them,
    // chooses the kept one. The text it replaced is held until dropped.
    open();
    ASSERT_EQ(waiting().size(), 1u);
    blockingWait(waitingEdits()->store(waiting()[0].id));
    EXPECT_EQ(synopsis(), QStringLiteral("Yang baru"));
    ASSERT_EQ(waiting().size(), 1u);
    EXPECT_TRUE(waiting()[0].replaced);
    EXPECT_EQ(waiting()[0].text, before);
    close();
    open();
    ASSERT_EQ(waiting().size(), 1u) << "the replaced text outlives the session";
    EXPECT_EQ(waiting()[0].text, before);
    EXPECT_EQ(synopsis(), QStringLiteral("Yang baru")) << "a replaced text is never stored unasked";
    blockingWait(waitingEdits()->drop(waiting()[0].id));
    EXPECT_TRUE(waiting().empty());
    EXPECT_FALSE(recordKept());
    close();
  }
}

// The poster went between the forced exit and the next open: the edit says
// so and offers its text for copying; the close goes on, and only dropping
// it removes the record.
TEST_F(KeptEditPlacementTest, AnEditWhosePosterWasDeletedIsOfferedForCopyingAndBlocksNoClose) {
  openWithPoster();
  const QString posterFolder = posters()->posterDirectory(QStringLiteral("hero"));
  keepAtForcedExit(QStringLiteral("Teks yang tersisa"), QStringLiteral("Yang lama"));
  testing::sqliteShell(package->databaseFile(), "DELETE FROM assets WHERE id = 'hero';");
  fs::removeRecursive(posterFolder);

  open();
  ASSERT_EQ(waiting().size(), 1u);
  EXPECT_TRUE(waiting()[0].gone);
  KeptEditsNotice* notice = showNotice();
  ASSERT_TRUE(notice->isVisible());
  QWidget* line = lineOf(notice, waiting()[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->findChild<QLabel*>(QStringLiteral("kept-edit-message"))->text().contains("no longer exists"));
  EXPECT_EQ(shownText(line, "kept-edit-text"), QStringLiteral("Teks yang tersisa"));
  EXPECT_EQ(line->findChild<QPushButton*>(QStringLiteral("kept-edit-store")), nullptr);
  line->findChild<QPushButton*>(QStringLiteral("kept-edit-copy"))->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Teks yang tersisa"));

  close();
  EXPECT_FALSE(openProjectId().has_value()) << "the close went on";
  EXPECT_TRUE(recordKept());
  open();
  ASSERT_EQ(waiting().size(), 1u);
  testing::drainEvents();
  notice->findChild<QPushButton*>(QStringLiteral("kept-edit-drop"))->click();
  ASSERT_TRUE(testing::answerQuestion(QStringLiteral("kept-edit-drop-dialog"), true));
  ASSERT_TRUE(waitUntil([&] { return waiting().empty(); }));
  EXPECT_FALSE(recordKept());
  EXPECT_TRUE(waitUntil([&] { return !notice->isVisible(); })) << "nothing left to show";
  close();
}

// The text a drop lets go is gone for good: "Keep current text" on a kept
// text, and on the text a kept one replaced, asks first, and a "Cancel"
// leaves the text in its record and its line.
TEST_F(KeptEditPlacementTest, LettingAKeptOrAReplacedTextGoAsksFirst) {
  openWithPoster();
  keepAtForcedExit(QStringLiteral("Yang baru"), std::nullopt);
  open();
  KeptEditsNotice* notice = showNotice();
  const struct {
    const char* name;
    QString text;
  } lines[] = {{"a kept text", QStringLiteral("Yang baru")}, {"the text a kept one replaced", QStringLiteral("Yang lama")}};
  for (const auto& c : lines) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(waiting().size(), 1u);
    ASSERT_EQ(waiting()[0].text, c.text);
    const KeptEdit held{kSynopsis, c.text, waiting()[0].base, waiting()[0].replaced};
    QWidget* line = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (line = lineOf(notice, waiting()[0])) != nullptr; }));
    auto* drop = line->findChild<QPushButton*>(QStringLiteral("kept-edit-drop"));
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->text(), QStringLiteral("Keep current text"));
    drop->click();
    ASSERT_TRUE(testing::answerQuestion(QStringLiteral("kept-edit-drop-dialog"), false)) << "dropped unasked";
    testing::drainEvents();
    EXPECT_EQ(recorded(), std::vector<KeptEdit>{held}) << "a Cancel leaves the record";
    ASSERT_EQ(waiting().size(), 1u);
    EXPECT_EQ(waiting()[0].text, c.text);
    if (!waiting()[0].replaced) blockingWait(waitingEdits()->store(waiting()[0].id));
  }
  QWidget* line = lineOf(notice, waiting()[0]);
  line->findChild<QPushButton*>(QStringLiteral("kept-edit-drop"))->click();
  ASSERT_TRUE(testing::answerQuestion(QStringLiteral("kept-edit-drop-dialog"), true));
  ASSERT_TRUE(waitUntil([&] { return waiting().empty(); }));
  EXPECT_FALSE(recordKept());
  close();
}

// The band scrolled at one width keeps its scroll when the window is
// resized, so its lines move under a pointer that stayed where it was: a
// press that comes as they move lets nothing go, and one once they stood
// still only asks. The presses are timed by a clock the test moves.
TEST_F(KeptEditPlacementTest, APressAsTheBandMovesUnderThePointerLetsNoTextGo) {
  qint64 now = 0;
  setSettledPressClockForTesting([&now] { return now; });
  const std::shared_ptr<void> realClockAgain(nullptr, [](void*) { setSettledPressClockForTesting({}); });
  openWithPoster();
  keepAtForcedExit(QStringLiteral("Yang baru"), std::nullopt);
  open();
  KeptEditsNotice* notice = showNotice(QSize(900, 520));
  auto* drop = notice->findChild<QPushButton*>(QStringLiteral("kept-edit-drop"));
  ASSERT_NE(drop, nullptr);
  now += kSettledPressMilliseconds;
  const QPoint before = drop->mapTo(window.get(), QPoint());
  band->verticalScrollBar()->setValue(band->verticalScrollBar()->maximum());
  window->resize(1290, 520);
  testing::drainEvents();
  ASSERT_NE(drop->mapTo(window.get(), QPoint()), before) << "the layout did not move the button";

  for (const qint64 after : {qint64{0}, qint64{kSettledPressMilliseconds - 1}}) {
    SCOPED_TRACE(after);
    now += after;
    QTest::mouseClick(drop, Qt::LeftButton);
    testing::drainEvents();
    ASSERT_EQ(testing::shownQuestion(QStringLiteral("kept-edit-drop-dialog")), nullptr) << "a press as it moved";
    ASSERT_EQ(recorded().size(), 1u) << "the kept text went at a press made as the band moved";
  }
  now += 1;
  QTest::mouseClick(drop, Qt::LeftButton);
  ASSERT_TRUE(testing::answerQuestion(QStringLiteral("kept-edit-drop-dialog"), false)) << "a settled press is taken";
  EXPECT_EQ(recorded().size(), 1u);
  ASSERT_EQ(waiting().size(), 1u);
  close();
}

// Every kind of target a forced exit keeps, reopened: named in words (never
// by its raw target), shown beside what the target holds now, and stored
// into its target when the user chooses it; a target that is gone or that
// nothing here can take offers its text to copy or drop and stops no close.
TEST_F(KeptEditPlacementTest, EveryKindOfKeptTargetComesBackNamedInWords) {
  struct Case {
    const char* name;
    // Seeds the project with "Lama" where the target stores; the target.
    std::function<QString()> seed;
    // What the target stores, read the way its editor reads it.
    std::function<QString()> stored;
    const char* label;
    bool storable;
  };
  QString assetId;
  const auto shell = [this](const QString& sql) {
    return testing::sqliteShell(package->databaseFile(), sql).trimmed();
  };
  const auto sceneN1 = [this] {
    ProjectDatabase& database = session->database();
    database.execute(QStringLiteral("INSERT INTO stories (asset_id, project_id, title, synopsis, genre) "
                                    "VALUES ('s1', ?, 'Langit Utara', 's', 'g')"),
                     {package->projectId()});
    database.execute(QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number, sort_order) "
                                    "VALUES ('c1', 's1', 'Bab Satu', 1, 0)"));
    database.execute(QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, "
                                    "sort_order, created_at, updated_at) VALUES ('n1', 's1', 'c1', 'Pelabuhan', 1, "
                                    "0, 0, 0)"));
    database.execute(QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) "
                                    "VALUES ('n1_draft', 'n1', 'draft', 'Lama', 0)"));
  };
  // The journal cannot take a draft: a file where its folder goes.
  const auto blockJournal = [this] {
    const QString journal = package->recoveryDirectory() + QStringLiteral("/draft-journal");
    fs::removeRecursiveQuietly(journal);
    testing::writeTextFile(journal, "not a folder");
  };
  const Case cases[] = {
      {"a poster field of an asset",
       [&] {
         openWithPoster();
         blockingWait(posters()->setField(QStringLiteral("hero"), QStringLiteral("synopsis"), QStringLiteral("Lama")));
         return kSynopsis;
       },
       [&] { return synopsis(); }, "Synopsis on the poster of \u201CIron Coat\u201D", true},
      {"a field of the project's own poster",
       [&] {
         package = createPackage();
         open();
         blockingWait(posters()->setField(package->projectId(), QStringLiteral("visualNotes"), QStringLiteral("Lama")));
         return QStringLiteral("poster/") + package->projectId() + QStringLiteral("/visualNotes");
       },
       [&] {
         return blockingWait(posters()->read(package->projectId())).field(QStringLiteral("visualNotes")).value_or("");
       },
       "Visual notes on the project\u2019s poster", true},
      {"a character's private notes",
       [&] {
         package = createPackage();
         open();
         assetId = CreateCharacterService(clock).create(session->database(), *package, QStringLiteral("Ada"),
                                                        package->projectId());
         blockingWait(storeCharacterNotes(session, &clock, assetId, QStringLiteral("Lama")));
         return QStringLiteral("character-notes/") + assetId;
       },
       [&] {
         return testing::sqliteShell(package->databaseFile(),
                                     QStringLiteral("SELECT notes FROM character_identity_profiles WHERE "
                                                    "character_id = '%1';")
                                         .arg(assetId))
             .trimmed();
       },
       "Private notes of \u201CAda\u201D", true},
      {"a supporting asset's specification field", [&] { return seedSpecification(); },
       [&] { return storedSpecification(); }, "in the specification of \u201CIron Coat\u201D", true},
      {"a value of a weapon's own row on its poster", [&] { return seedWeaponConcept(); },
       [&] { return storedWeaponConcept(); }, "Concept on the poster of \u201CKris\u201D", true},
      {"a value of a character's identity on its poster",
       [&] {
         package = createPackage();
         open();
         assetId = CreateCharacterService(clock).create(session->database(), *package, QStringLiteral("Ada"),
                                                        package->projectId());
         blockingWait(storeCharacterPosterText(session, &clock, nullptr, assetId, CharacterPosterField::alias,
                                               QStringLiteral("Lama")));
         return QStringLiteral("poster-core/%1/alias").arg(assetId);
       },
       [&] { return shell(QStringLiteral("SELECT alias FROM characters WHERE asset_id = '%1';").arg(assetId)); },
       "Alias on the poster of \u201CAda\u201D", true},
      {"a scene's draft the journal refuses",
       [&] {
         package = createPackage();
         open();
         sceneN1();
         blockJournal();
         return QStringLiteral("scene-draft/n1");
       },
       [&] { return shell("SELECT content FROM scene_beats WHERE id = 'n1_draft';"); },
       "The draft of the scene \u201CPelabuhan\u201D", true},
      {"a draft whose id no file name can hold",
       [&] {
         package = createPackage();
         open();
         return QStringLiteral("scene-draft/") + QString(5000, QLatin1Char('x'));
       },
       nullptr, "The draft of a scene", false},
      {"an editor this version does not know",
       [&] {
         package = createPackage();
         open();
         return QStringLiteral("sketch-pad/board-7/corner");
       },
       nullptr, "a part of the app that cannot take it back", false},
  };
  const QString kept = QStringLiteral("Baru dari sebelum akhir paksa");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = c.seed();
    ASSERT_NO_FATAL_FAILURE(keepThroughAForcedEnd(target, kept));
    EXPECT_FALSE(session->hasUnsavedEdits()) << "held by no session";
    KeptEditsNotice* notice = showNotice();
    ASSERT_TRUE(notice->isVisible());
    QWidget* line = lineOf(notice, waiting()[0]);
    ASSERT_NE(line, nullptr);
    const QString shown = allTextOf(notice);
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.label))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(target.left(40))) << "never its raw target: " << shown.toStdString();
    EXPECT_FALSE(shown.contains(target.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/')));
    EXPECT_EQ(shownText(line, "kept-edit-text"), kept);
    auto* copy = line->findChild<QPushButton*>(QStringLiteral("kept-edit-copy"));
    ASSERT_NE(copy, nullptr);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kept);

    if (c.storable) {
      EXPECT_EQ(shownText(line, "kept-edit-current"), QStringLiteral("Lama")) << "both texts before the choice";
      line->findChild<QPushButton*>(QStringLiteral("kept-edit-store"))->click();
      ASSERT_TRUE(waitUntil([&] { return c.stored() == kept; })) << c.stored().toStdString();
      ASSERT_TRUE(waitUntil([&] { return waiting().size() == 1u && waiting()[0].replaced; }));
      EXPECT_EQ(waiting()[0].text, QStringLiteral("Lama")) << "the replaced text is held";
    } else {
      EXPECT_EQ(line->findChild<QPushButton*>(QStringLiteral("kept-edit-store")), nullptr);
      // No close waits on it, and the next open offers it again.
      close();
      EXPECT_FALSE(openProjectId().has_value()) << "the close went on";
      open();
      ASSERT_EQ(waiting().size(), 1u);
    }
    blockingWait(waitingEdits()->drop(waiting()[0].id));
    EXPECT_TRUE(waiting().empty());
    EXPECT_FALSE(recordKept()) << "dropped on purpose: nothing left";
    window.reset();
    close();
  }
}

// A kept text stored into an asset's own row while the fold's write that
// begins the log's next round holds the owner's gate: the store waits as a
// coroutine does, the window goes on, and the text lands once that write has
// ended.
TEST_F(KeptEditPlacementTest, AKeptTextStoredBesideAHeldFoldWriteWaitsWithoutHoldingTheWindow) {
  const struct {
    const char* name;
    std::function<QString()> seed;
    std::function<QString()> stored;
  } cases[] = {
      {"a supporting asset's specification field", [&] { return seedSpecification(); },
       [&] { return storedSpecification(); }},
      {"a value of a weapon's own row on its poster", [&] { return seedWeaponConcept(); },
       [&] { return storedWeaponConcept(); }},
  };
  const QString kept = QStringLiteral("Baru dari sebelum akhir paksa");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = c.seed();
    ASSERT_NO_FATAL_FAILURE(keepThroughAForcedEnd(target, kept));
    KeptEditsNotice* notice = showNotice();
    QWidget* line = lineOf(notice, waiting()[0]);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(shownText(line, "kept-edit-current"), QStringLiteral("Lama"));
    {
      testing::FoldWriteHold hold(session->database());
      line->findChild<QPushButton*>(QStringLiteral("kept-edit-store"))->click();
      // A few turns of the window for the store to reach the gate.
      QTest::qWait(300);
      EXPECT_TRUE(hold.holding()) << "the store held the window's thread until the fold's write ended";
      EXPECT_EQ(c.stored(), QStringLiteral("Lama"));
      hold.release();
      ASSERT_TRUE(waitUntil([&] { return c.stored() == kept; })) << c.stored().toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return waiting().size() == 1u && waiting()[0].replaced; }));
    blockingWait(waitingEdits()->drop(waiting()[0].id));
    window.reset();
    close();
  }
}

// The target changed after the notice showed it: the choice is refused and
// the line shows the new text, so no click replaces a text the user has not
// seen. Chosen then, the kept text is stored and the replaced one is still
// there at the next open, until dropped.
TEST_F(KeptEditPlacementTest, UsingTheKeptTextReplacesOnlyWhatTheUserSawAndHoldsIt) {
  openWithPoster();
  blockingWait(posters()->setField(QStringLiteral("hero"), QStringLiteral("synopsis"), QStringLiteral("NEWER SYNOPSIS")));
  keepAtForcedExit(QStringLiteral("KEPT SYNOPSIS"), QStringLiteral("Yang lama"));
  open();
  KeptEditsNotice* notice = showNotice();
  ASSERT_EQ(waiting().size(), 1u);
  QWidget* line = lineOf(notice, waiting()[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(shownText(line, "kept-edit-text"), QStringLiteral("KEPT SYNOPSIS"));
  EXPECT_EQ(shownText(line, "kept-edit-current"), QStringLiteral("NEWER SYNOPSIS"));

  // Another editor stores a text meanwhile.
  blockingWait(posters()->setField(QStringLiteral("hero"), QStringLiteral("synopsis"), QStringLiteral("NEWEST")));
  EXPECT_ANY_THROW(blockingWait(waitingEdits()->store(waiting()[0].id)));
  EXPECT_EQ(synopsis(), QStringLiteral("NEWEST")) << "not replaced unseen";
  ASSERT_TRUE(waitUntil([&] {
    QWidget* shown = notice->findChild<QWidget*>(QStringLiteral("kept-edit-%1").arg(waiting()[0].id));
    return shown != nullptr && shownText(shown, "kept-edit-current") == QStringLiteral("NEWEST");
  }));

  blockingWait(waitingEdits()->store(waiting()[0].id));
  EXPECT_EQ(synopsis(), QStringLiteral("KEPT SYNOPSIS"));
  close();
  open();
  ASSERT_EQ(waiting().size(), 1u);
  EXPECT_TRUE(waiting()[0].replaced);
  EXPECT_EQ(waiting()[0].text, QStringLiteral("NEWEST")) << "reachable after the choice";
  EXPECT_TRUE(waiting()[0].current == QStringLiteral("KEPT SYNOPSIS"));
  // Put back, the kept text is held in its turn.
  blockingWait(waitingEdits()->store(waiting()[0].id));
  EXPECT_EQ(synopsis(), QStringLiteral("NEWEST"));
  ASSERT_EQ(waiting().size(), 1u);
  EXPECT_EQ(waiting()[0].text, QStringLiteral("KEPT SYNOPSIS"));
  close();
}

// A second forced end keeps a newer text of a field whose older kept text
// still waits: both stay, in the order they were kept, and a record in the
// older format (no "replaced") reads as before.
TEST_F(KeptEditPlacementTest, TwoForcedEndsKeepingOneFieldKeepBothTexts) {
  openWithPoster();
  keepAtForcedExit(QStringLiteral("Teks pertama"), std::nullopt);
  open();
  ASSERT_EQ(waiting().size(), 1u);
  keepAtForcedExit(QStringLiteral("Teks kedua"), std::nullopt);
  ASSERT_EQ(recorded().size(), 2u);
  EXPECT_EQ(recorded()[0].text, QStringLiteral("Teks pertama"));
  EXPECT_EQ(recorded()[1].text, QStringLiteral("Teks kedua"));

  open();
  ASSERT_EQ(waiting().size(), 2u);
  EXPECT_EQ(waiting()[0].text, QStringLiteral("Teks pertama"));
  EXPECT_EQ(waiting()[1].text, QStringLiteral("Teks kedua"));
  EXPECT_NE(waiting()[0].id, waiting()[1].id);
  // Dropping one leaves the other, on screen and on disk.
  blockingWait(waitingEdits()->drop(waiting()[0].id));
  ASSERT_EQ(waiting().size(), 1u);
  EXPECT_EQ(waiting()[0].text, QStringLiteral("Teks kedua"));
  ASSERT_EQ(recorded().size(), 1u);
  EXPECT_EQ(recorded()[0].text, QStringLiteral("Teks kedua"));
  close();
}

// A record filed under another project's name that names this project (a
// state folder copied over): taken into the project's own record at its
// open, offered once, and gone when dropped.
TEST_F(KeptEditPlacementTest, ARecordFiledUnderAnotherNameIsTakenBackByTheProjectItNames) {
  openWithPoster();
  close();
  Json edit = Json::object();
  edit["target"] = toStd(kSynopsis);
  edit["text"] = "Teks dari catatan salah tempat";
  Json record = Json::object();
  record["projectId"] = toStd(package->projectId());
  record["projectName"] = "Nama lama";
  record["keptAt"] = "2026-12-18T01:00:00.000Z";
  record["edits"] = Json::array({edit});
  const QString stray = KeptEdits::recordFileOf(keptPlacementFolder(), QStringLiteral("another-project"));
  fs::createDirectories(keptPlacementFolder());
  fs::writeFileSynced(stray, QByteArray::fromStdString(toCompactJson(record)));

  open();
  ASSERT_EQ(waiting().size(), 1u);
  EXPECT_EQ(waiting()[0].text, QStringLiteral("Teks dari catatan salah tempat"));
  EXPECT_FALSE(fs::exists(stray)) << "said once: the project's own record holds it now";
  EXPECT_TRUE(recordKept());
  EXPECT_EQ(blockingWait(KeptEdits::list(keptPlacementFolder())).size(), 1u);
  blockingWait(waitingEdits()->drop(waiting()[0].id));
  EXPECT_TRUE(blockingWait(KeptEdits::list(keptPlacementFolder())).empty()) << "no start names it again";
  close();
}

// A kept scene draft goes back to the draft journal at the open, flushed:
// on a slow disk that wait is not the window's.
TEST_F(KeptEditPlacementTest, AKeptDraftTakenBackOnASlowDiskIsFlushedOffTheWindowsThread) {
  package = createPackage();
  blockingWait(KeptEdits::add(keptPlacementFolder(), package->projectId(), QStringLiteral("Atlas"),
                              KeptEdit{KeptEdits::kSceneDraftPrefix + QStringLiteral("s1"),
                                       QStringLiteral("Angin dari utara"), std::nullopt},
                              DateTime::fromSecondsSinceEpoch(100, true)));
  QStringList flushed;
  {
    testing::SyncProbe::SlowDisk slowDisk(testing::kSlowFlushDelay);
    open();
    flushed = slowDisk.flushedByItsThread();
  }
  EXPECT_EQ(flushed.filter(QStringLiteral("draft-journal")), QStringList());
  EXPECT_FALSE(recordKept()) << "the journal holds it now";
  DurableDraftJournal journal(package->recoveryDirectory() + QStringLiteral("/draft-journal"), package->root());
  const std::vector<PendingDraftEntry> entries = blockingWait(journal.pendingEntries());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].sceneId, QStringLiteral("s1"));
  EXPECT_EQ(entries[0].content, QStringLiteral("Angin dari utara"));
  close();
}

// At 1290x735 with three texts waiting, the notice says how many, keeps to a
// small band above the pane, and folds to its heading.
TEST_F(KeptEditPlacementTest, TheNoticeCountsItsTextsFoldsAndStaysSmall) {
  openWithPoster();
  session->holdUnkeptEdit({kSynopsis, QStringLiteral("Satu"), [] { return refusedByTheDisk(); }});
  session->holdUnkeptEdit({QStringLiteral("poster/hero/tagline"), QStringLiteral("Dua"), [] { return refusedByTheDisk(); }});
  session->holdUnkeptEdit({QStringLiteral("sketch-pad/x"), QStringLiteral("Tiga ").repeated(4000),
                           [] { return refusedByTheDisk(); }});
  KeptEdits::keep(*session, keptPlacementFolder(), DateTime::fromSecondsSinceEpoch(100, true));
  session->keepUnsavedEditsOnClose();
  close();
  open();
  ASSERT_EQ(waiting().size(), 3u);
  KeptEditsNotice* notice = showNotice(QSize(1290, 735));
  auto* heading = notice->findChild<QLabel*>(QStringLiteral("kept-edits-heading"));
  ASSERT_NE(heading, nullptr);
  EXPECT_TRUE(heading->text().startsWith(QStringLiteral("3 "))) << heading->text().toStdString();
  EXPECT_LE(band->height(), 220) << "of 735";
  EXPECT_FALSE(allTextOf(notice).contains(QStringLiteral("synopsis"))) << "field names in words";
  // A long text shows its start; Copy gives all of it.
  const auto lines = notice->findChildren<TextLinesPreview*>(QStringLiteral("kept-edit-text"));
  for (TextLinesPreview* text : lines) EXPECT_LE(text->text().size(), KeptEditsNotice::kPreviewChars + 1);

  // Rebuilt with a line fewer, the list still shows its lines.
  auto* list = notice->findChild<QWidget*>(QStringLiteral("kept-edits-list"));
  ASSERT_NE(list, nullptr);
  blockingWait(waitingEdits()->drop(waiting()[0].id));
  ASSERT_TRUE(waitUntil([&] { return heading->text().startsWith(QStringLiteral("2 ")); }));
  testing::drainEvents();
  EXPECT_GE(list->height(), 80) << "the remaining lines stay in view";

  notice->findChild<QPushButton*>(QStringLiteral("kept-edits-fold"))->click();
  testing::drainEvents();
  EXPECT_LE(notice->height(), 60);
  EXPECT_TRUE(heading->isVisible());
  close();
}

// A record above the bound is not read, at the start or at the open: it
// stays where it is, and the log says why.
TEST_F(KeptEditPlacementTest, AnOversizedRecordIsLeftUnreadAndNamedInTheLog) {
  package = createPackage();
  const QString record = KeptEdits::recordFileOf(keptPlacementFolder(), package->projectId());
  fs::createDirectories(keptPlacementFolder());
  {
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(KeptEdits::kMaxRecordBytes + 1));
  }
  loggedWarnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
  const std::vector<KeptEditsRecord> listed = blockingWait(KeptEdits::list(keptPlacementFolder()));
  open();
  qInstallMessageHandler(previous);
  EXPECT_TRUE(listed.empty());
  EXPECT_TRUE(waiting().empty());
  EXPECT_TRUE(fs::exists(record));
  const QStringList told = loggedWarnings.filter(QStringLiteral("A kept-edits record was left unread:"));
  EXPECT_EQ(told.size(), 2) << "at the start and at the open: " << loggedWarnings.join(" | ").toStdString();
  close();
}

}  // namespace
}  // namespace zelk
