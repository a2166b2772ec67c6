// A writer's way through the story tools of the desktop workspace: complete
// a lore link while typing, record a snapshot from "Versions", change the
// text, restore the snapshot and export the novel as DOCX from "Export".
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "features/story/presentation/lore_link_menu.h"
#include "features/story/presentation/story_tool_panels.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "features/workspace_contract/application/workspace_section_controller.h"
#include "support/sqlite_shell.h"
#include "workspace/explorer_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace zelk::testing {
namespace {

// The helpers wait for what a writer would see and then act on it. shown() polls for a visible
// widget by name, answerPrompt() fills in the title prompt, and notice() reads the message on
// display. draftOf() asks the database file through a separate SQLite shell, so it reports only
// text that has really been stored and not what the editor holds.
class StoryToolsJourneyTest : public ExplorerTest {
 protected:
  template <typename T = QWidget>
  T* shown(const QString& name) {
    T* widget = nullptr;
    // A timeout marks the test as failed but does not end it, because ASSERT cannot be used in a
    // function that returns a value. The result may then be null, so callers check it before use.
    EXPECT_TRUE(waitUntil([&] {
      // Widgets that wait for deletion are removed first; otherwise the search could return one
      // that is about to go, under the same name as its successor.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      widget = window->findChild<T*>(name);
      return widget != nullptr && widget->isVisible();
    })) << name.toStdString();
    return widget;
  }
  void answerPrompt(const QString& text) {
    auto* dialog = shown<StoryPromptDialog>(QStringLiteral("story-prompt-dialog"));
    // ASSERT leaves only this helper, not the test that called it. The caller notices a missing
    // prompt when its own wait for the snapshot fails.
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(text);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
  }
  QString notice() {
    NoticeHost* host = window->findChild<NoticeHost*>();
    // Without a host or a current notice the text is empty, so the function can be polled while
    // nothing is shown yet.
    return host != nullptr && host->current() != nullptr ? host->current()->findChild<QLabel*>()->text() : QString();
  }
  QString draftOf(const ProjectPackage& package) {
    // The query does not name a scene, so it suits a database with a single draft. trimmed() drops
    // the line break the shell prints, and with it any spaces at the ends of the draft.
    return sqliteShell(package.databaseFile(), QStringLiteral("SELECT content FROM scene_beats WHERE beat_type = 'draft';"))
        .trimmed();
  }
};

TEST_F(StoryToolsJourneyTest, LinkSnapshotRestoreAndDocxExport) {
  const ProjectPackage package = createPackage();
  const QString projectId = package.projectId();
  addAsset(package, QStringLiteral("novel-1"), QStringLiteral("story"), QStringLiteral("Lintang Senja"));
  // arg() fills in both places of %1 with the project's id. The chapter and the scene refer to the
  // ids of the rows inserted before them, and the environment is what the lore link is completed
  // to.
  write(package, QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('novel-1', '%1', "
                                "'Lintang Senja'); "
                                "INSERT INTO story_chapters (id, story_id, title, chapter_number, sort_order) "
                                "VALUES ('ch1', 'novel-1', 'Bab Satu', 1, 0); "
                                "INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, sort_order, "
                                "created_at, updated_at) VALUES ('sc1', 'novel-1', 'ch1', 'Gerbang', 1, 0, 0, 0); "
                                "INSERT INTO environments (asset_id, project_id, name, description) VALUES "
                                "('env-1', '%1', 'Arven Keep', 'Benteng di utara');")
                     .arg(projectId));
  // The rows are written before the app starts again and opens the project, so the explorer and
  // the workspace load them as existing content.
  restart();
  open(projectId);
  showDesktop();
  QWidget* row = shown(QStringLiteral("explorer-row-novel-1"));
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  auto* screen = shown<StoryWorkspaceScreen>(QStringLiteral("story-novel-1"));
  ASSERT_NE(screen, nullptr);
  // Typing has to wait for the selection, since the text is stored as the draft of the selected
  // scene.
  ASSERT_TRUE(waitUntil([&] { return screen->selectedSceneId() == QStringLiteral("sc1"); }));

  auto* editor = screen->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
  editor->setFocus();
  QTest::keyClicks(editor, QStringLiteral("Mereka tiba di [[Ar"));
  ASSERT_NE(shown<LoreLinkMenu>(QStringLiteral("lore-link-menu")), nullptr);
  // The key goes to the editor, not to the menu. It must complete "[[Ar" to "[[Arven Keep]]" and
  // add no line break, which the exact comparison would show.
  QTest::keyClick(editor, Qt::Key_Return);
  const QString linked = QStringLiteral("Mereka tiba di [[Arven Keep]]");
  EXPECT_EQ(editor->toPlainText(), linked);

  container->notifier(workspaceSectionProvider)->activate(WorkspaceKind::novel, QStringLiteral("Versions"));
  auto* record = shown<QPushButton>(QStringLiteral("snapshot-record"));
  ASSERT_NE(record, nullptr);
  // The same screen shows the section: the typed text is still to be saved.
  EXPECT_EQ(window->findChild<StoryWorkspaceScreen*>(QStringLiteral("story-novel-1")), screen);
  // The snapshot is recorded without waiting for the typed text to reach the database. The later
  // restore must bring back exactly this text, so the recording has to include it.
  record->click();
  answerPrompt(QStringLiteral("Sebelum revisi"));
  ASSERT_TRUE(waitUntil([&] { return screen->snapshots().size() == 1; }));
  // The id is kept because the restore button's name ends in it.
  const QString snapshotId = screen->snapshots()[0].id;

  container->notifier(workspaceSectionProvider)->activate(WorkspaceKind::novel, QStringLiteral("Manuscript"));
  ASSERT_NE(shown(QStringLiteral("scene-draft-editor")), nullptr);
  editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor, QStringLiteral(" lalu pergi"));
  // The longer text must be stored before the restore starts. Otherwise the database could still
  // hold the linked text, and the wait after the restore would pass with nothing restored.
  ASSERT_TRUE(waitUntil([&] { return draftOf(package) == linked + QStringLiteral(" lalu pergi"); }));

  container->notifier(workspaceSectionProvider)->activate(WorkspaceKind::novel, QStringLiteral("Versions"));
  auto* restore = shown<QPushButton>(QStringLiteral("snapshot-restore-") + snapshotId);
  ASSERT_NE(restore, nullptr);
  restore->click();
  // The draft alone is not enough: the empty id shows that the restore has ended, so the export
  // does not start in the middle of it.
  ASSERT_TRUE(waitUntil([&] { return draftOf(package) == linked && screen->restoringSnapshotId().isEmpty(); }));

  container->notifier(workspaceSectionProvider)->activate(WorkspaceKind::novel, QStringLiteral("Export"));
  auto* docx = shown<QPushButton>(QStringLiteral("export-docx"));
  ASSERT_NE(docx, nullptr);
  docx->click();
  const QString file = package.exportDirectory() + QStringLiteral("/story.docx");
  // The notice names the finished file, so waiting for it keeps unzip from reading a file that is
  // still being written.
  ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("DOCX diekspor: ") + file; })) << notice().toStdString();
  // A DOCX file is a ZIP archive with its text in word/document.xml, and -p prints that member to
  // standard output. The test needs an unzip program on the machine; if it cannot be started,
  // waitForFinished returns false.
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("word/document.xml")});
  ASSERT_TRUE(unzip.waitForFinished());
  const QString document = QString::fromUtf8(unzip.readAllStandardOutput());
  EXPECT_TRUE(document.contains(linked)) << document.toStdString();
  // The words added after the snapshot must be missing, which shows that the export used the
  // restored draft.
  EXPECT_FALSE(document.contains(QStringLiteral("lalu pergi")));
}

}  // namespace
}  // namespace zelk::testing
