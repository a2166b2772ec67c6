// The story workspace's chapter tree: the story's chapters and scenes, the
// scene chosen to write in, and adding chapters and scenes.
#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "design_system/zelk_load_failure.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"
#include "features/story/presentation/reading_text_edit.h"
#include "features/story/presentation/story_structure_title_dialog.h"
#include "features/story/presentation/story_workspace_screen.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace zelk {

namespace {

// kKindRole tells what a line is and kIdRole what its click works on: a scene line carries its own
// id, an "+ Add Scene" line that of its chapter.
enum TreeRole { kKindRole = Qt::UserRole + 1, kIdRole, kNumberRole };
// chapter comes first, so it is 0, which is also what toInt gives for a line with no kind stored;
// a click on such a line does nothing.
enum class LineKind { chapter, scene, addScene, addChapter };

}  // namespace

// Reads the structure in a later turn of the event loop and then redraws. Callers therefore go on
// with the old m_hierarchy still in place, which createSceneTask relies on.
void StoryWorkspaceScreen::reloadHierarchy() {
  if (!m_in.repository) {
    m_treeMessage->setText(QStringLiteral("Belum ada session project aktif."));
    m_tree->hide();
    return;
  }
  QPointer<StoryWorkspaceScreen> self = this;
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    try {
      // The member is assigned only if the read returns, so a throw leaves the earlier structure
      // untouched.
      self->m_hierarchy = self->m_in.repository->getStoryHierarchy(self->m_in.storyId,
                                                                    StoryRepositoryImpl::Detail::outline);
      self->m_hierarchyFailure = nullptr;
    } catch (const std::exception&) {
      // A tree already shown stays; without one the failure is shown.
      if (!self->m_hierarchy) self->m_hierarchyFailure = std::current_exception();
    }
    self->showHierarchy();
  });
}

// Draws the tree from m_hierarchy. Without one it shows the failure or the loading text and stops.
// Otherwise it builds every line anew, then restores what depends on them: recovery titles, the
// mark on the selected scene and, if none is selected, the automatic choice.
void StoryWorkspaceScreen::showHierarchy() {
  // Both callbacks are needed before either kind of add line appears.
  const bool canAdd = m_in.createChapter && m_in.createScene;
  if (!m_hierarchy) {
    m_tree->hide();
    if (m_hierarchyFailure) {
      m_treeMessage->hide();
      m_treeFailure->setMessage(QStringLiteral("Struktur story tidak dapat dimuat: ") +
                                userErrorText(m_hierarchyFailure));
      m_treeFailure->show();
    } else {
      m_treeFailure->hide();
      m_treeMessage->setText(QStringLiteral("Memuat struktur story..."));
      m_treeMessage->show();
    }
    return;
  }
  m_treeFailure->hide();
  // Deletes all items and with them the current one, so item pointers must not be kept across this
  // call and the selection is marked again further down.
  m_tree->clear();
  QList<QTreeWidgetItem*> lines;
  int chapterNumber = 0;
  for (const StoryChapterNode& chapter : m_hierarchy->chapters) {
    ++chapterNumber;
    auto* chapterLine = new QTreeWidgetItem(QStringList{chapter.title});
    chapterLine->setData(0, kKindRole, static_cast<int>(LineKind::chapter));
    chapterLine->setData(0, kIdRole, chapter.id);
    // Enabled but not selectable: the line can be clicked, yet never takes the mark that belongs
    // to scenes.
    chapterLine->setFlags(Qt::ItemIsEnabled);
    chapterLine->setIcon(0, ZelkIcons::icon(QStringLiteral("story_menu_book"), ZelkThemeContext::palette().textSecondary, 18));
    QFont bold = chapterLine->font(0);
    bold.setBold(true);
    chapterLine->setFont(0, bold);
    if (canAdd) {
      // Created ahead of the scenes, so it stands first under its chapter.
      auto* add = new QTreeWidgetItem(chapterLine, QStringList{QStringLiteral("+ Add Scene")});
      add->setData(0, kKindRole, static_cast<int>(LineKind::addScene));
      add->setData(0, kIdRole, chapter.id);
      add->setData(0, kNumberRole, static_cast<int>(chapter.scenes.size()) + 1);
      add->setFlags(Qt::ItemIsEnabled);
    }
    for (const StorySceneNode& scene : chapter.scenes) {
      auto* line = new QTreeWidgetItem(chapterLine, QStringList{scene.title});
      line->setData(0, kKindRole, static_cast<int>(LineKind::scene));
      line->setData(0, kIdRole, scene.id);
      line->setIcon(0, ZelkIcons::icon(QStringLiteral("story_description"), ZelkThemeContext::palette().textSecondary, 18));
    }
    lines << chapterLine;
  }
  if (canAdd) {
    auto* add = new QTreeWidgetItem(QStringList{QStringLiteral("+ Add Chapter")});
    add->setData(0, kKindRole, static_cast<int>(LineKind::addChapter));
    add->setData(0, kNumberRole, chapterNumber + 1);
    add->setFlags(Qt::ItemIsEnabled);
    lines << add;
  }
  // The tree takes ownership of the lines here. Expanding has to follow, as it works on items
  // already in the tree.
  m_tree->addTopLevelItems(lines);
  m_tree->expandAll();
  // With adding available there is at least the "+ Add Chapter" line, so this message is for a
  // story without chapters where nothing can be added.
  if (lines.isEmpty()) {
    m_treeMessage->setText(QStringLiteral("Belum ada chapter atau scene."));
    m_treeMessage->show();
    m_tree->hide();
  } else {
    m_treeMessage->hide();
    m_tree->show();
  }
  // The recovery names its scenes by the titles now known.
  if (!m_pendingDrafts.empty()) rebuildRecovery();
  // Selection marks follow the selected scene.
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
    if ((*it)->data(0, kKindRole).toInt() == static_cast<int>(LineKind::scene) && m_selectedSceneId &&
        (*it)->data(0, kIdRole).toString() == *m_selectedSceneId) {
      m_tree->setCurrentItem(*it);
    }
  }
  scheduleAutoSelect();
  // Sent once the tree is complete, but before any automatic choice, which waits for a later event
  // loop turn.
  Q_EMIT hierarchyShown();
}

// Several redraws in a row lead to one pending choice, because the flag stays set until autoSelect
// runs.
void StoryWorkspaceScreen::scheduleAutoSelect() {
  if (m_selectedSceneId || m_autoSelectScheduled || !m_hierarchy) return;
  m_autoSelectScheduled = true;
  QPointer<StoryWorkspaceScreen> self = this;
  QTimer::singleShot(0, this, [self] {
    if (self) self->autoSelect();
  });
}

void StoryWorkspaceScreen::autoSelect() {
  m_autoSelectScheduled = false;
  // Checked again, since a scene may have been selected between the scheduling and this call.
  if (m_selectedSceneId || !m_hierarchy) return;
  const std::optional<QString> last = m_in.lastOpenScene ? m_in.lastOpenScene() : std::nullopt;
  // The last open scene is taken up only while the editor is empty, because selecting it loads its
  // draft over the editor's text. An id that this story does not hold falls through to the search
  // below.
  if (last && m_editor->writtenText().isEmpty()) {
    for (const StorySceneNode& scene : m_hierarchy->scenes) {
      if (scene.id != *last) continue;
      selectScene(scene.id, scene.title);
      takeUnclaimedTyping();
      return;
    }
  }
  // Takes the first scene of the first chapter that has any: with 0, 3 and 2 scenes, the first of
  // the second chapter. If no chapter has one, nothing is selected and a later redraw tries again.
  for (const StoryChapterNode& chapter : m_hierarchy->chapters) {
    if (chapter.scenes.empty()) continue;
    const StorySceneNode& candidate = chapter.scenes.front();
    const QString typed = m_editor->writtenText();
    std::optional<QString> stored;
    if (!typed.isEmpty() && m_in.repository) stored = m_in.repository->getSceneDraft(candidate.id);
    // Typed text is adopted only where the stored draft is missing or blank, so it does not
    // replace words already saved.
    if (!typed.isEmpty() && (!stored || stored->trimmed().isEmpty())) {
      // Text typed before any scene was known becomes the new scene's draft.
      m_selectedSceneId = candidate.id;
      m_selectedSceneTitle = candidate.title;
      if (m_in.sceneOpened) m_in.sceneOpened(candidate.id);
      // The new number makes a draft load started under an older one give up before it sets the
      // editor.
      const int generation = ++m_loadGeneration;
      m_editorHeading->setText(QStringLiteral("Editing — ") + candidate.title);
      m_timelineButton->setVisible(static_cast<bool>(m_in.onOpenSceneTimeline));
      // Needs m_selectedSceneId to be set already, as the edit is handed to the autosave under
      // that id. loadDraft is left out on this path, since it would put the stored text in place
      // of the typed one.
      handleEdit(typed);
      startSceneLoads(candidate.id, generation);
      // Run again to mark the adopted scene in the tree; with a scene now selected it schedules no
      // further choice.
      showHierarchy();
    } else {
      selectScene(candidate.id, candidate.title);
    }
    takeUnclaimedTyping();
    return;
  }
}

void StoryWorkspaceScreen::takeUnclaimedTyping() {
  if (!m_editor->isVisible()) return;
  // A novel just opened (a dialog closed, its button gone) leaves the keys
  // with no field; they go to the draft. A field the writer is in keeps them.
  const QWidget* focused = QApplication::focusWidget();
  // With no focused widget each cast gives null, so the keys count as unclaimed. The tree is not
  // among these types either, and gives up the focus.
  const bool claimed = qobject_cast<const QLineEdit*>(focused) != nullptr ||
                       qobject_cast<const QTextEdit*>(focused) != nullptr ||
                       qobject_cast<const QPlainTextEdit*>(focused) != nullptr ||
                       qobject_cast<const QAbstractSpinBox*>(focused) != nullptr ||
                       qobject_cast<const QComboBox*>(focused) != nullptr;
  if (!claimed) m_editor->setFocus(Qt::OtherFocusReason);
}

void StoryWorkspaceScreen::onTreeClicked(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  switch (static_cast<LineKind>(item->data(0, kKindRole).toInt())) {
    case LineKind::scene:
      selectScene(item->data(0, kIdRole).toString(), item->text(0));
      // The writer picked a scene to write in: the keys go to its draft,
      // not to the tree's type-ahead.
      m_editor->setFocus(Qt::OtherFocusReason);
      break;
    case LineKind::addScene: addScene(item->data(0, kIdRole).toString()); break;
    case LineKind::addChapter: addChapter(); break;
    case LineKind::chapter: break;
  }
}

// Makes the scene current and starts its loads. The id, title and generation are set first because
// the loads depend on them: loadDraft compares the generation and reports its word count under the
// selected id.
void StoryWorkspaceScreen::selectScene(const QString& sceneId, const QString& title) {
  // Withdraws the typed word figure of the scene being left, while its id is still known. Choosing
  // the same scene again keeps it.
  if (m_in.typedWords && m_selectedSceneId && *m_selectedSceneId != sceneId) m_in.typedWords(*m_selectedSceneId, {});
  m_selectedSceneId = sceneId;
  m_selectedSceneTitle = title;
  if (m_in.sceneOpened) m_in.sceneOpened(sceneId);
  const int generation = ++m_loadGeneration;
  m_editorHeading->setText(QStringLiteral("Editing — ") + title);
  m_timelineButton->setVisible(static_cast<bool>(m_in.onOpenSceneTimeline));
  // A scene of another story (a search result) marks no line.
  m_tree->setCurrentItem(nullptr);
  m_tree->clearSelection();
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
    if ((*it)->data(0, kKindRole).toInt() == static_cast<int>(LineKind::scene) &&
        (*it)->data(0, kIdRole).toString() == sceneId) {
      m_tree->setCurrentItem(*it);
    }
  }
  async::launchAction(this, QStringLiteral("Muat draft"), loadDraft(sceneId, generation));
  startSceneLoads(sceneId, generation);
}

void StoryWorkspaceScreen::addChapter() {
  if (!m_in.createChapter || !m_hierarchy) return;
  // With three chapters the field proposes "Chapter 4". The number goes to the task as it is, even
  // if the writer changes the title.
  const int number = static_cast<int>(m_hierarchy->chapters.size()) + 1;
  auto* dialog = new StoryStructureTitleDialog(QStringLiteral("New Chapter"),
                                               QStringLiteral("Chapter ") + QString::number(number), this);
  connect(dialog, &QDialog::accepted, this, [this, dialog, number] {
    const QString title = dialog->titleText();
    // A blank title creates nothing; the dialog has closed by then.
    if (title.isEmpty()) return;
    async::launchAction(this, QStringLiteral("New Chapter"), createChapterTask(number, title));
  });
  // open() returns at once, so the dialog has to delete itself when it closes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void StoryWorkspaceScreen::addScene(const QString& chapterId) {
  if (!m_in.createScene || !m_hierarchy) return;
  // Stays 1 if the chapter is not found. A chapter with two scenes gives 3, proposed as "Scene 3".
  int number = 1;
  for (const StoryChapterNode& chapter : m_hierarchy->chapters) {
    if (chapter.id == chapterId) number = static_cast<int>(chapter.scenes.size()) + 1;
  }
  auto* dialog = new StoryStructureTitleDialog(QStringLiteral("New Scene"),
                                               QStringLiteral("Scene ") + QString::number(number), this);
  // The chapter id is captured by value, since the reference comes from a temporary in
  // onTreeClicked that is gone when the dialog is accepted.
  connect(dialog, &QDialog::accepted, this, [this, dialog, chapterId, number] {
    const QString title = dialog->titleText();
    if (title.isEmpty()) return;
    async::launchAction(this, QStringLiteral("New Scene"), createSceneTask(chapterId, number, title));
  });
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

QCoro::Task<void> StoryWorkspaceScreen::createChapterTask(int number, QString title) {
  const QPointer<StoryWorkspaceScreen> self = this;
  // Copied into the coroutine, so the callback lives through the wait even if the screen does not.
  // If it throws, the reload is skipped and the error leaves the task.
  const auto create = m_in.createChapter;
  co_await create(number, std::move(title));
  if (self) reloadHierarchy();
}

QCoro::Task<void> StoryWorkspaceScreen::createSceneTask(QString chapterId, int number, QString title) {
  const QPointer<StoryWorkspaceScreen> self = this;
  const auto create = m_in.createScene;
  // The title is copied rather than moved here, because selectScene needs it afterwards.
  const QString sceneId = co_await create(std::move(chapterId), number, title);
  if (!self) co_return;
  // Only queues the read, so the selection below happens before the tree has a line for the new
  // scene. The later redraw finds it through m_selectedSceneId and marks it then.
  reloadHierarchy();
  // A scene is added to be written: it is selected and takes the keys,
  // which would otherwise go to the tree's type-ahead and be lost.
  if (sceneId.isEmpty()) co_return;
  selectScene(sceneId, title);
  m_editor->setFocus(Qt::OtherFocusReason);
}

}  // namespace zelk
