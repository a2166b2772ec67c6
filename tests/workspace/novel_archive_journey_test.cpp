// A novel leaves one project as an archive and arrives in another, through
// the desktop shell: link a character through the card, export with an
// embedded snapshot, import it into a second project with "Fail", find the
// character and the link there, and import again with "Skip".
#include "app/bootstrap/app_workspace_services.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "features/novel_workspaces/application/novel_workspace_services.h"
#include "features/novel_workspaces/presentation/workspace_archive_dialogs.h"
#include "features/novel_workspaces/presentation/workspace_projection_card.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "features/workspace_contract/application/workspace_section_controller.h"
#include "support/fake_file_dialogs.h"
#include "support/sqlite_shell.h"
#include "workspace/explorer_fixture.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace zelk::testing {
namespace {

// The helpers drive the real shell by object name: shown() waits for a widget, and click() and
// openNovel() build on it. A test writes its projects first, then calls restartWithServices(),
// open() and showDesktop() in that order, because the restart replaces the manager and the
// container that the later steps use.
class NovelArchiveJourneyTest : public ExplorerTest {
 protected:
  template <typename T = QWidget>
  T* shown(const QString& name) {
    // Widgets closed with deleteLater() stay findable until their deferred delete runs, so each
    // poll delivers those events before it searches; otherwise a dialog from an earlier step could
    // be found under the same name. On a timeout the failure is recorded and the last lookup is
    // returned, which is null or a widget that is still hidden.
    T* widget = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      widget = window->findChild<T*>(name);
      return widget != nullptr && widget->isVisible();
    })) << name.toStdString();
    return widget;
  }
  void click(const QString& name) {
    // Looking up QAbstractButton lets one helper press push buttons and radio buttons alike. The
    // ASSERT leaves only this helper, so the test itself goes on after a missing button.
    auto* button = shown<QAbstractButton>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
  }
  QString notice() {
    // An empty string means that no host exists or no notice is showing, which lets callers poll
    // this before the notice appears.
    NoticeHost* host = window->findChild<NoticeHost*>();
    return host != nullptr && host->current() != nullptr ? host->current()->findChild<QLabel*>()->text() : QString();
  }
  void openNovel(const QString& id) {
    QWidget* row = shown(QStringLiteral("explorer-row-") + id);
    ASSERT_NE(row, nullptr);
    // A real mouse click at the row's centre goes through the explorer's own event handling.
    // Waiting for the story screen afterwards keeps later steps from running before the novel is
    // open.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    ASSERT_NE(shown<StoryWorkspaceScreen>(QStringLiteral("story-") + id), nullptr);
  }
  void section(const QString& label) {
    // The section is switched through its provider, not by a click on a tab, so the caller follows
    // with click() or shown(), which wait for the new section's widgets.
    container->notifier(workspaceSectionProvider)->activate(WorkspaceKind::novel, label);
  }
  ProjectPackage novelProject(const QString& novel) {
    const ProjectPackage package = createPackage();
    addAsset(package, novel, QStringLiteral("story"), QStringLiteral("Lintang ") + novel);
    // The stories row reuses the asset's id. Both values are pasted into the SQL text, so an id
    // must not contain a quote.
    write(package, QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('%1', '%2', 'Lintang');")
                       .arg(novel, package.projectId()));
    return package;
  }
  // A restart whose sessions carry the novel workspace services.
  void restartWithServices() {
    // The window goes first, so that no widget outlives the container it was built on.
    window.reset();
    ProjectSessionManager::Setup sessions = setup();
    // The factory has to be set before the setup is moved into the manager, since sessions are
    // opened from that setup.
    sessions.createWorkspaceServices = createNovelWorkspaceServices;
    manager = std::make_shared<ScriptedManager>(std::move(sessions));
    // The root stays the same over a restart, so packages created earlier can still be opened by
    // id. The same fake dialogs are handed in again under their interface type.
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
        projectSessionManagerProvider.overrideWithValue(manager), openProjectPackageFromSession(),
        fileDialogsProvider.overrideWithValue(std::static_pointer_cast<FileDialogs>(dialogs))});
  }
  // One fake serves the whole test, restarts included, so its recorded requests add up over both
  // projects.
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

TEST_F(NovelArchiveJourneyTest, ExportWithAnEmbeddedCharacterAndImportIntoAnotherProject) {
  const ProjectPackage first = novelProject(QStringLiteral("novel-1"));
  addCharacter(first, QStringLiteral("ilse"), QStringLiteral("Ilse Varn"));
  restartWithServices();
  open(first.projectId());
  showDesktop();
  openNovel(QStringLiteral("novel-1"));

  section(QStringLiteral("Planning"));
  click(QStringLiteral("link-character-button"));
  auto* list = shown<QListWidget>(QStringLiteral("workspace-character-list"));
  ASSERT_NE(list, nullptr);
  // Ilse is the only character in this project, so row 0 is her.
  list->setCurrentRow(0);
  click(QStringLiteral("workspace-character-link"));
  ASSERT_TRUE(waitUntil([&] {
    for (QLabel* label : window->findChildren<QLabel*>()) {
      // The label is matched by the prefix of its name together with its text. The text carries
      // the character's id, \"ilse\", and not the display name \"Ilse Varn\".
      if (label->objectName().startsWith(QStringLiteral("linked-character-")) && label->isVisible() &&
          label->text() == QStringLiteral("ilse · Character")) {
        return true;
      }
    }
    return false;
  }));

  section(QStringLiteral("Export"));
  click(QStringLiteral("export-novel-workspace"));
  click(QStringLiteral("embeddedSnapshot"));
  click(QStringLiteral("workspace-export-confirm"));
  // The file name is \"novel-\" plus the novel's id, so the id novel-1 gives
  // novel-novel-1.zelkworkspace. The test gives no dialog answer for the export; the file is
  // expected in the project's own export directory.
  const QString archive = first.exportDirectory() + QStringLiteral("/novel-novel-1.zelkworkspace");
  ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Novel workspace diekspor: ") + archive; }))
      << notice().toStdString();
  // The first project is closed completely before the restart below replaces its manager and
  // container.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());

  // This project holds only novel-2, so novel-1 and ilse from the archive meet no existing rows
  // and \"Fail\" can let the import through.
  const ProjectPackage second = novelProject(QStringLiteral("novel-2"));
  restartWithServices();
  open(second.projectId());
  showDesktop();
  openNovel(QStringLiteral("novel-2"));
  section(QStringLiteral("Export"));
  // The answer is given before the click, so it is ready when the import asks for a file.
  dialogs->answer(archive);
  click(QStringLiteral("import-novel-workspace"));
  auto* label = shown<QLabel>(QStringLiteral("representation-label"));
  ASSERT_NE(label, nullptr);
  // The label reflects the choice made at export, which shows that the kind of representation
  // travelled inside the archive.
  EXPECT_EQ(label->text(), QStringLiteral("Embedded snapshot"));
  click(QStringLiteral("fail"));
  click(QStringLiteral("workspace-import-confirm"));
  ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Novel workspace diimpor: 1 link dipulihkan."); }))
      << notice().toStdString();
  // The fake was also in place during the export, so a count of one shows that only the import
  // asked for a file.
  ASSERT_EQ(dialogs->fileRequests.size(), 1u);
  EXPECT_EQ(dialogs->fileRequests[0][0].label, QStringLiteral("Zelk Talvenor novel workspace"));
  EXPECT_EQ(dialogs->fileRequests[0][0].extensions, QStringList{"zelkworkspace"});
  EXPECT_NE(shown(QStringLiteral("explorer-row-ilse")), nullptr);
  const std::shared_ptr<ProjectSession> session = *container->read(projectSessionProvider).valueOrNull();
  const auto links = session->database().query(
      QStringLiteral("SELECT novel_workspace_id, character_id, project_id FROM novel_character_links"), {});
  ASSERT_EQ(links.size(), 1u);
  // The novel and the character keep their ids from the first project, while project_id is that of
  // the project they arrived in.
  EXPECT_EQ(links[0].at(0).text(), QStringLiteral("novel-1"));
  EXPECT_EQ(links[0].at(1).text(), QStringLiteral("ilse"));
  EXPECT_EQ(links[0].at(2).text(), second.projectId());

  // novel-1 now exists here, so the same archive collides with it. The expected notice differs
  // from the one of the first import, so a notice left on screen cannot end the wait early.
  dialogs->answer(archive);
  click(QStringLiteral("import-novel-workspace"));
  click(QStringLiteral("skip"));
  click(QStringLiteral("workspace-import-confirm"));
  ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Impor dilewati: workspace sudah ada."); }))
      << notice().toStdString();
}

TEST_F(NovelArchiveJourneyTest, LinkingWithoutCharactersSaysSoAndACancelledPickChangesNothing) {
  const ProjectPackage package = novelProject(QStringLiteral("novel-1"));
  restartWithServices();
  open(package.projectId());
  showDesktop();
  openNovel(QStringLiteral("novel-1"));
  section(QStringLiteral("Planning"));
  click(QStringLiteral("link-character-button"));
  ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Belum ada karakter. Buat karakter dulu dari Explorer."); }))
      << notice().toStdString();
  // findChild is used because shown() would wait and record a failure for a widget that is meant
  // to be absent.
  EXPECT_EQ(window->findChild<QDialog*>(QStringLiteral("workspace-character-pick-dialog")), nullptr);
  blockingWait(container->notifier(projectSessionProvider)->closeProject());

  // The character is added while the project is closed, and the restart then opens it with a fresh
  // container.
  addCharacter(package, QStringLiteral("ilse"), QStringLiteral("Ilse Varn"));
  restartWithServices();
  open(package.projectId());
  showDesktop();
  openNovel(QStringLiteral("novel-1"));
  section(QStringLiteral("Planning"));
  click(QStringLiteral("link-character-button"));
  ASSERT_NE(shown(QStringLiteral("workspace-character-pick-dialog")), nullptr);
  click(QStringLiteral("workspace-character-cancel"));
  // The wait for an enabled button lets the cancelled flow finish before the card's error and the
  // table are checked.
  ASSERT_TRUE(waitUntil([&] {
    auto* button = window->findChild<QPushButton*>(QStringLiteral("link-character-button"));
    return button != nullptr && button->isEnabled();
  }));
  auto* card = window->findChild<WorkspaceProjectionCard*>();
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->error().has_value());
  EXPECT_EQ(sqliteShell(package.databaseFile(), "SELECT COUNT(*) FROM novel_character_links;").trimmed(), "0");
}

}  // namespace
}  // namespace zelk::testing
