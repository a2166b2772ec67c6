// An edit the full disk refused, journal included, belongs to the open
// project, not to the screen it was typed in: it outlives the story screen,
// is shown again when the story opens again, keeps the project unsaved, and
// closing the project for another one asks about it first.
#include "app/kinds/kind_workspace_screens.h"
#include "app/shell/project_exit_guard.h"
#include "app/shell/zelk_app_shell.h"
#include "core/platform/file_system.h"
#include "core/platform/termination_signal_watcher.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_unsaved_field.h"
#include "features/character/application/create_character_service.h"
#include "features/production_assets/presentation/supporting_asset_workspace_screen.h"
#include "features/story/presentation/reading_text_edit.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/kept_edits.h"
#include "project_store/persistence/project_store_providers.h"
#include "project_store/persistence/unsaved_edits_error.h"
#include "shell/shell_fixture.h"
#include "support/fake_clock.h"
#include "support/sqlite_shell.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <csignal>

namespace zelk {
namespace {

using testing::waitUntil;

// Where an end that cannot wait records the edits, as the app's own folder.
QString keptFolder() {
  static const QTemporaryDir folder;
  return folder.path() + QStringLiteral("/kept-edits");
}

class UnkeptEditTest : public testing::ShellTest {
 protected:
  UnkeptEditTest() : testing::ShellTest({keptEditsFolderProvider.overrideWithValue(keptFolder())}) {
    fs::removeRecursiveQuietly(keptFolder());
    AppRouterConfig config;
    for (const char* path : {"/projects", "/studio/:projectId"}) {
      config.routes.push_back(AppRoute::page(QString::fromUtf8(path),
                                             [](AppRouter&, const RouterState&) -> QWidget* { return nullptr; }));
    }
    config.initialLocation = QStringLiteral("/projects");
    router = std::make_unique<AppRouter>(std::move(config));
    router->start();
    window.resize(1280, 800);
    window.show();
  }
  ~UnkeptEditTest() override {
    delete story;
    testing::drainEvents();
  }

  std::shared_ptr<ProjectSession> openWithStory() {
    package = createPackage();
    session = blockingWait(container->notifier(projectSessionProvider)->openProject(package->projectId()));
    ProjectDatabase& database = session->database();
    const QString project = package->projectId();
    database.execute(QStringLiteral("INSERT INTO stories (asset_id, project_id, title, synopsis, genre) "
                                    "VALUES ('s1', ?, 'Langit Utara', 's', 'g')"),
                     {project});
    database.execute(QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number, sort_order) "
                                    "VALUES ('c1', 's1', 'Bab Satu', 1, 0)"));
    database.execute(QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, "
                                    "sort_order, created_at, updated_at) VALUES ('n1', 's1', 'c1', 'Pelabuhan', 1, "
                                    "0, 0, 0)"));
    database.execute(QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) "
                                    "VALUES ('n1_draft', 'n1', 'draft', 'Kata lama.', 0)"));
    return session;
  }

  // The story workspace as the studio builds it, each time anew (as
  // "Continue writing" does after the Dashboard).
  QPlainTextEdit* openStory() {
    const WorkspaceScreens screens = defaultWorkspaceScreens();
    story = screens.assetWorkspace(*container, WorkspaceScreen::story, QStringLiteral("s1"),
                                   QStringLiteral("Manuscript"), {});
    story->setParent(&window);
    story->resize(1200, 760);
    story->show();
    QPlainTextEdit* editor = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      editor = story->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
      return editor != nullptr && !editor->toPlainText().isEmpty();
    }));
    return editor;
  }
  void closeStory() {
    delete story;
    story = nullptr;
    testing::drainEvents();
  }

  // Neither the database nor the journal takes another byte.
  void fillDisk() {
    // No free page left inside the file either.
    session->database().execute(QStringLiteral("VACUUM"));
    const auto pages = session->database().query(QStringLiteral("PRAGMA page_count"));
    session->database().query(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.front().at(0).integer()));
    for (const QString& journal : {package->recoveryDirectory() + QStringLiteral("/draft-journal"),
                                   ProjectSession::editJournalFolder(*package)}) {
      fs::removeRecursiveQuietly(journal);
      testing::writeTextFile(journal, "not a folder");
    }
  }
  void freeDisk() {
    session->database().query(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    fs::removeFile(package->recoveryDirectory() + QStringLiteral("/draft-journal"));
    fs::removeFile(ProjectSession::editJournalFolder(*package));
  }

  QString storedDraft() {
    return testing::sqliteShell(package->databaseFile(), "SELECT content FROM scene_beats WHERE id = 'n1_draft';")
        .trimmed();
  }
  QDialog* question() { return window.findChild<QDialog*>(QStringLiteral("exit-guard-unsaved-dialog")); }
  bool asked() { return question() != nullptr && question()->isVisible(); }

  QWidget window;
  QWidget* story = nullptr;
  std::optional<ProjectPackage> package;
  std::shared_ptr<ProjectSession> session;
};

// A paragraph long enough to need pages the database cannot have.
QString paragraph() { return QStringLiteral(" Angin dari utara membawa garam.").repeated(1000); }

// The draft as written: the editor holds a paragraph this long in pieces
// for layout.
QString written(QPlainTextEdit* editor) {
  auto* reading = qobject_cast<ReadingTextEdit*>(editor);
  return reading != nullptr ? reading->writtenText() : editor->toPlainText();
}

TEST_F(UnkeptEditTest, AnEditTheDiskRefusedSurvivesItsScreenAndAProjectSwitchAsksAboutIt) {
  openWithStory();
  QPlainTextEdit* editor = openStory();
  ASSERT_EQ(editor->toPlainText(), QStringLiteral("Kata lama."));
  fillDisk();
  editor->moveCursor(QTextCursor::End);
  editor->insertPlainText(paragraph());
  const QString typed = written(editor);
  ASSERT_TRUE(waitUntil([&] { return session->hasUnsavedEdits(); }));

  // Left for the Dashboard: the screen goes, the edit stays unsaved.
  closeStory();
  ASSERT_TRUE(waitUntil([&] { return session->heldEdit(QStringLiteral("scene-draft/n1")) == typed; }));
  EXPECT_TRUE(session->hasUnsavedEdits()) << "the save chip keeps saying unsaved";
  EXPECT_EQ(storedDraft(), QStringLiteral("Kata lama."));

  // "Continue writing": the story shows the paragraph, not the stored text.
  editor = openStory();
  EXPECT_TRUE(written(editor) == typed) << "shows " << editor->toPlainText().size() << " characters";
  EXPECT_TRUE(session->hasUnsavedEdits());

  // The page replaced in one turn, the new screen reading the scene before
  // the old one's final save has run: it shows the paragraph all the same.
  delete story;
  story = nullptr;
  editor = openStory();
  EXPECT_TRUE(written(editor) == typed) << "shows " << editor->toPlainText().size() << " characters";
  closeStory();
  EXPECT_TRUE(session->hasUnsavedEdits());

  // Another project: the close asks, and staying keeps this project open.
  const QString other = createPackage().projectId();
  auto* shell = new ZelkAppShell(*container, *router, [] { return new QLabel; }, [] {}, other, nullptr, &window);
  shell->resize(1200, 760);
  shell->show();
  ASSERT_TRUE(waitUntil([&] { return asked(); }));
  QStringList texts;
  for (QLabel* label : question()->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.join(" ").contains("nor kept for recovery. If you close the project now, they are lost."))
      << texts.join(" | ").toStdString();
  // The failure in the user's words, not the statement.
  EXPECT_TRUE(texts.join(" ").contains("The disk is full.")) << texts.join(" | ").toStdString();
  EXPECT_FALSE(texts.join(" ").contains(" in: ")) << texts.join(" | ").toStdString();
  QTest::mouseClick(question()->findChild<QPushButton*>("exit-guard-stay"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return router->currentLocation() == QStringLiteral("/studio/") + package->projectId(); }));
  EXPECT_EQ(openProjectId(), package->projectId());
  EXPECT_TRUE(session->hasUnsavedEdits());

  // Once the disk takes it, saving again stores the paragraph and the other
  // project opens.
  freeDisk();
  shell->setProjectId(std::nullopt);
  shell->setProjectId(other);
  ASSERT_TRUE(waitUntil([&] { return asked() || openProjectId() == other; }));
  EXPECT_FALSE(asked()) << "the held edit was saved by the close";
  ASSERT_TRUE(waitUntil([&] { return openProjectId() == other; }));
  EXPECT_TRUE(storedDraft() == typed) << storedDraft().size() << " stored, typed " << typed.size();
}

// A logout's SIGTERM while the full disk holds a paragraph back: the close
// asks, and "Stay open" keeps the app, past the bound a signal gives a close,
// with the paragraph still in the editor.
TEST_F(UnkeptEditTest, AfterASignalStayOpenKeepsTheAppAndTheParagraph) {
  openWithStory();
  QPlainTextEdit* editor = openStory();
  fillDisk();
  editor->moveCursor(QTextCursor::End);
  editor->insertPlainText(paragraph());
  const QString typed = written(editor);
  ASSERT_TRUE(waitUntil([&] { return session->hasUnsavedEdits(); }));
  new ProjectExitGuard(*container, nullptr, &window);
  const std::chrono::milliseconds bound(300);
  // Should the bound end the process, the test ends with it.
  TerminationSignalWatcher watcher([this] { window.close(); }, nullptr, bound);

  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_TRUE(waitUntil([&] { return asked(); }));
  QTest::mouseClick(question()->findChild<QPushButton*>("exit-guard-stay"), Qt::LeftButton);
  QElapsedTimer past;
  past.start();
  while (past.elapsed() < 4 * bound.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(written(editor) == typed) << editor->toPlainText().size();
  EXPECT_TRUE(session->hasUnsavedEdits());
  EXPECT_EQ(openProjectId(), package->projectId());
  EXPECT_FALSE(watcher.isClosing()) << "the next signal asks again";
}

// What the forced exit writes when the bound runs out: the project's own
// journal cannot take the paragraph (the disk is full), so the app's folder
// does; the next start names it, and the next open offers it in the story.
TEST_F(UnkeptEditTest, AForcedExitLeavesTheParagraphWhereTheNextStartOffersIt) {
  openWithStory();
  QPlainTextEdit* editor = openStory();
  fillDisk();
  editor->moveCursor(QTextCursor::End);
  editor->insertPlainText(paragraph());
  const QString typed = written(editor);
  ASSERT_TRUE(waitUntil([&] { return session->hasUnsavedEdits(); }));

  KeptEdits::keep(*session, keptFolder(), DateTime::fromSecondsSinceEpoch(100, true));
  std::vector<KeptEditsRecord> records = blockingWait(KeptEdits::list(keptFolder()));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].projectId, package->projectId());
  ASSERT_EQ(records[0].edits.size(), 1u);
  EXPECT_EQ(records[0].edits[0].target, QStringLiteral("scene-draft/n1"));
  EXPECT_TRUE(records[0].edits[0].text == typed);

  // The process ended there; the disk has room again at the next start.
  closeStory();
  session->keepUnsavedEditsOnClose();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  session.reset();
  fs::removeFile(package->recoveryDirectory() + QStringLiteral("/draft-journal"));
  session = blockingWait(container->notifier(projectSessionProvider)->openProject(package->projectId()));
  EXPECT_TRUE(blockingWait(KeptEdits::list(keptFolder())).empty()) << "taken back by the open";
  openStory();
  EXPECT_TRUE(waitUntil([&] { return story->findChild<QWidget*>(QStringLiteral("recovery-entry-n1")) != nullptr; }))
      << "the story offers the paragraph";
  EXPECT_EQ(storedDraft(), QStringLiteral("Kata lama."));
}

// The field editors saved by their own button: a save the full disk refused
// leaves the text with the project, not with the screen. The screen gone,
// the project stays unsaved and its close stops; the field shown again
// shows the text; once the disk takes it, the close stores it.
TEST_F(UnkeptEditTest, AFieldSaveTheDiskRefusedOutlivesItsScreenAndTheCloseStoresIt) {
  struct Field {
    const char* name;
    // Seeds the project; the target the session holds the text under.
    std::function<QString(ProjectDatabase&, const QString& project)> seed;
    // Builds the screen, waits for the field and returns it.
    std::function<QWidget*(QWidget* screen)> field;
    WorkspaceScreen screen;
    const char* section;
    const char* save;
    // The stored text, as the sqlite3 shell prints it.
    const char* stored;
  };
  testing::FakeClock clock;
  QString assetId;
  const Field fields[] = {
      {"character private notes",
       [&](ProjectDatabase& database, const QString& project) {
         assetId = CreateCharacterService(clock).create(database, *package, QStringLiteral("Ada"), project);
         return QStringLiteral("character-notes/") + assetId;
       },
       [](QWidget* screen) -> QWidget* { return screen->findChild<QPlainTextEdit*>(QStringLiteral("notes-field")); },
       WorkspaceScreen::character, "Notes", "notes-save",
       "SELECT notes FROM character_identity_profiles WHERE character_id = '%1';"},
      {"supporting specification",
       [&](ProjectDatabase& database, const QString& project) {
         assetId = QStringLiteral("r1");
         database.assetDao().createStandaloneAsset(assetId, project, QStringLiteral("armor"),
                                                   QStringLiteral("Iron Coat"), clock.now());
         return QStringLiteral("supporting-specification/r1/protection");
       },
       [](QWidget* screen) -> QWidget* {
         auto* editor = screen->findChild<SupportingSpecificationEditor*>();
         return editor != nullptr && editor->isFilled() ? editor->field(0) : nullptr;
       },
       WorkspaceScreen::supportingAsset, "Details", "supporting-specification-save",
       "SELECT protection FROM supporting_asset_profiles WHERE asset_id = '%1';"},
  };
  const QString typed = paragraph().trimmed();
  auto* notices = new NoticeHost(&window);
  for (const Field& c : fields) {
    SCOPED_TRACE(c.name);
    package = createPackage();
    session = blockingWait(container->notifier(projectSessionProvider)->openProject(package->projectId()));
    const QString target = c.seed(session->database(), package->projectId());
    const auto open = [&]() -> QWidget* {
      story = defaultWorkspaceScreens().assetWorkspace(*container, c.screen, assetId,
                                                       QString::fromLatin1(c.section), {});
      story->setParent(&window);
      story->resize(1200, 760);
      story->show();
      QWidget* field = nullptr;
      EXPECT_TRUE(waitUntil([&] { return (field = c.field(story)) != nullptr; }));
      return field;
    };
    const auto textOf = [](QWidget* field) {
      if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
      return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
    };
    const auto stored = [&] {
      return testing::sqliteShell(package->databaseFile(), QString::fromLatin1(c.stored).arg(assetId)).trimmed();
    };

    QWidget* field = open();
    ASSERT_NE(field, nullptr);
    fillDisk();
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
      line->setText(typed);
    } else {
      qobject_cast<QPlainTextEdit*>(field)->setPlainText(typed);
    }
    QTest::mouseClick(story->findChild<QWidget*>(QString::fromLatin1(c.save)), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return isFieldUnsaved(field); }));
    // Told in the user's words, not the statement.
    ASSERT_TRUE(waitUntil([&] { return notices->current() != nullptr; }));
    const QString told = notices->current()->findChild<QLabel*>()->text();
    EXPECT_TRUE(told.contains("The disk is full.")) << told.toStdString();
    EXPECT_FALSE(told.contains(" in: ") || told.contains("INSERT") || told.contains("UPDATE")) << told.toStdString();
    delete notices->current();

    // The screen goes: the session holds the text, the project stays unsaved.
    closeStory();
    EXPECT_TRUE(session->heldEdit(target) == typed);
    EXPECT_TRUE(session->hasUnsavedEdits()) << "the save chip keeps saying unsaved";
    EXPECT_TRUE(stored().isEmpty()) << stored().size();

    // Shown again, the field shows the text, marked as not saved.
    field = open();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(textOf(field) == typed) << "shows " << textOf(field).size() << " characters";
    EXPECT_TRUE(isFieldUnsaved(field));
    closeStory();

    // The close stops while the disk is full, and stores the text once it is not.
    EXPECT_THROW(blockingWait(container->notifier(projectSessionProvider)->closeProject()), UnkeptEditsError);
    EXPECT_EQ(openProjectId(), package->projectId());
    freeDisk();
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    EXPECT_FALSE(openProjectId().has_value());
    EXPECT_TRUE(stored() == typed) << stored().size() << " stored, typed " << typed.size();
    session.reset();
  }
}

// What is typed in a field editor saved by its own button is on disk at
// once and kept by an end that cannot wait; leaving the editor without
// saving lets it go, as it always did, and so does a close that goes on
// while the editor still shows it.
TEST_F(UnkeptEditTest, TypingInAFieldEditorIsJournaledAtOnceAndKeptAtAForcedExit) {
  struct Field {
    const char* name;
    WorkspaceScreen screen;
    const char* section;
    std::function<QWidget*(QWidget* screen)> field;
    std::function<QString(ProjectDatabase&, const QString& project)> seed;
    // Left by closing the project, not the editor.
    bool leftByTheClose;
  };
  testing::FakeClock clock;
  QString assetId;
  const Field fields[] = {
      {"character private notes", WorkspaceScreen::character, "Notes",
       [](QWidget* screen) -> QWidget* { return screen->findChild<QPlainTextEdit*>(QStringLiteral("notes-field")); },
       [&](ProjectDatabase& database, const QString& project) {
         assetId = CreateCharacterService(clock).create(database, *package, QStringLiteral("Ada"), project);
         return QStringLiteral("character-notes/") + assetId;
       },
       false},
      {"supporting specification", WorkspaceScreen::supportingAsset, "Details",
       [](QWidget* screen) -> QWidget* {
         auto* editor = screen->findChild<SupportingSpecificationEditor*>();
         return editor != nullptr && editor->isFilled() ? editor->field(0) : nullptr;
       },
       [&](ProjectDatabase& database, const QString& project) {
         assetId = QStringLiteral("r1");
         database.assetDao().createStandaloneAsset(assetId, project, QStringLiteral("armor"),
                                                   QStringLiteral("Iron Coat"), clock.now());
         return QStringLiteral("supporting-specification/r1/protection");
       },
       true},
  };
  const auto onDisk = [&](const QString& target) -> std::optional<QString> {
    DurableDraftJournal journal(ProjectSession::editJournalFolder(*package), package->root());
    for (const PendingDraftEntry& entry : blockingWait(journal.pendingEntries())) {
      if (entry.sceneId == target) return entry.content;
    }
    return std::nullopt;
  };
  for (const Field& c : fields) {
    SCOPED_TRACE(c.name);
    fs::removeRecursiveQuietly(keptFolder());
    package = createPackage();
    session = blockingWait(container->notifier(projectSessionProvider)->openProject(package->projectId()));
    const QString target = c.seed(session->database(), package->projectId());
    story = defaultWorkspaceScreens().assetWorkspace(*container, c.screen, assetId, QString::fromLatin1(c.section), {});
    story->setParent(&window);
    story->resize(1200, 760);
    story->show();
    QWidget* field = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (field = c.field(story)) != nullptr; }));
    // The section is built again once its data is in: the field typed in is
    // the one that stays.
    testing::drainEvents();
    field = c.field(story);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Tahan air"));

    EXPECT_TRUE(waitUntil([&] { return onDisk(target) == QStringLiteral("Tahan air"); }))
        << "on disk: " << onDisk(target).value_or("<none>").toStdString();
    KeptEdits::keep(*session, keptFolder(), DateTime::fromSecondsSinceEpoch(100, true));
    const std::vector<KeptEditsRecord> records = blockingWait(KeptEdits::list(keptFolder()));
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].edits.size(), 1u);
    EXPECT_EQ(records[0].edits[0].target, target);
    EXPECT_EQ(records[0].edits[0].text, QStringLiteral("Tahan air"));
    EXPECT_EQ(records[0].edits[0].base, QString());

    if (c.leftByTheClose) {
      blockingWait(container->notifier(projectSessionProvider)->closeProject());
      EXPECT_FALSE(onDisk(target).has_value()) << "let go with the close";
      EXPECT_FALSE(session->journaledEdit(target).has_value());
      closeStory();
      EXPECT_FALSE(onDisk(target).has_value());
    } else {
      closeStory();
      EXPECT_TRUE(waitUntil([&] { return !onDisk(target).has_value(); })) << "let go with its editor";
      EXPECT_FALSE(session->journaledEdit(target).has_value());
      blockingWait(container->notifier(projectSessionProvider)->closeProject());
    }
    session.reset();
  }
}

}  // namespace
}  // namespace zelk
