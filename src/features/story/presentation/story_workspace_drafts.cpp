// The story workspace's scene draft: loading it into the editor, each edit
// handed to the autosave, the save state, and the recovery of drafts an
// earlier session left in the journal.
#include "core/async/launch.h"
#include "core/async/launch_action.h"
#include "core/platform/modal_dialog.h"
#include "design_system/zelk_confirm_dialog.h"
#include "features/projects/domain/word_count.h"
#include "features/story/presentation/reading_text_edit.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "features/story/presentation/story_workspace_shared.h"
#include "features/story/presentation/story_workspace_widgets.h"
#include "project_store/persistence/durable_draft_journal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace zelk {

// The status bar's rule, so the two figures agree.
int StoryWorkspaceScreen::wordCount(const QString& text) { return static_cast<int>(countWords(text)); }

QCoro::Task<void> StoryWorkspaceScreen::loadDraft(QString sceneId, int generation) {
  // An unsaved edit of the scene (its save failed) is newer than the stored draft.
  std::optional<QString> text = m_shared->autosave->pendingContent(sceneId);
  if (!text && m_in.repository) text = m_in.repository->getSceneDraft(sceneId);
  if (generation != m_loadGeneration) co_return;
  // An edit an earlier screen could not keep, held by the session since:
  // this editor takes it back as the writer's own edit, to save it again.
  const std::optional<QString> held =
      m_in.takeHeldDraft && !m_shared->autosave->pendingContent(sceneId) ? m_in.takeHeldDraft(sceneId) : std::nullopt;
  // The caret starts afresh at the end, where a writer goes on.
  setEditorText(held.value_or(text.value_or(QString())), true);
  showWordCount(m_editor->writtenText());
  if (held) handleEdit(*held);
}

void StoryWorkspaceScreen::setEditorText(const QString& text, bool caretAtEnd) {
  // Text set from code is not the writer's edit.
  m_settingText = true;
  m_editor->setWrittenText(text);
  m_settingText = false;
  QTextCursor cursor = m_editor->textCursor();
  cursor.movePosition(caretAtEnd ? QTextCursor::End : QTextCursor::Start);
  m_editor->setTextCursor(cursor);
}

void StoryWorkspaceScreen::onEditorChanged() {
  if (m_settingText) return;
  handleEdit(m_editor->writtenText());
  syncLoreMenu();
}

void StoryWorkspaceScreen::handleEdit(const QString& text) {
  showWordCount(text);
  m_saveState = m_saveState.edited();
  m_lastEditedSceneId = m_selectedSceneId;
  m_lastEditedText = text;
  refreshSaveState();
  if (m_in.repository && m_selectedSceneId) {
    // Plain launch: never fails; a staging error reaches the autosave banner.
    async::launch(m_shared->autosave->onDraftChanged(*m_selectedSceneId, text));
    Shared::postUnsavedState(m_shared);
  }
}

void StoryWorkspaceScreen::showWordCount(const QString& text) {
  const int words = wordCount(text);
  m_wordCount->setText(QString::number(words) + QStringLiteral(" kata"));
  if (m_in.typedWords && m_selectedSceneId) m_in.typedWords(*m_selectedSceneId, words);
}

void StoryWorkspaceScreen::refreshSaveState() {
  if (m_saveLabel == nullptr) return;
  // Nothing typed yet: a draft as loaded has nothing waiting to be saved.
  const bool untouched = !m_lastEditedSceneId && m_saveState == DraftSaveState();
  m_saveLabel->setText(untouched ? QString() : m_saveState.label());
  const bool failed = m_saveState.error().has_value();
  m_errorBanner->setVisible(failed);
  if (failed) m_errorText->setText(*m_saveState.error());
}

QCoro::Task<void> StoryWorkspaceScreen::loadPendingDrafts() {
  if (!m_in.draftJournal) co_return;
  QPointer<StoryWorkspaceScreen> self = this;
  std::shared_ptr<DurableDraftJournal> journal = m_in.draftJournal;
  // What an earlier session left is kept apart from this session's autosave
  // until the writer restores or discards it.
  co_await journal->setAsideEntries();
  std::vector<PendingDraftEntry> entries = co_await journal->keptEntries();
  if (!self) co_return;
  std::vector<PendingDraftEntry> offered;
  for (PendingDraftEntry& entry : entries) {
    // A scene without a draft row is as empty as a cleared entry.
    const std::optional<QString> draft =
        m_in.repository ? m_in.repository->getSceneDraft(entry.sceneId) : std::optional<QString>();
    const bool stored = !entry.corrupt && m_in.repository &&
                        (draft == entry.content || (!draft && entry.content.trimmed().isEmpty()));
    if (stored) {
      co_await journal->removeKept(entry);
    } else {
      offered.push_back(std::move(entry));
    }
  }
  if (!self) co_return;
  m_pendingDrafts = std::move(offered);
  rebuildRecovery();
}

QString StoryWorkspaceScreen::sceneName(const QString& sceneId) const {
  if (m_hierarchy) {
    for (const StorySceneNode& scene : m_hierarchy->scenes) {
      if (scene.id == sceneId && !scene.title.trimmed().isEmpty()) return scene.title;
    }
  }
  // A scene the story no longer holds, or whose structure is still on its way.
  return QStringLiteral("Scene ") + sceneId;
}

void StoryWorkspaceScreen::rebuildRecovery() {
  while (QLayoutItem* item = m_recoveryList->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      // A clicked button may be among them: deleted later, unnamed and hidden now.
      old->setObjectName(QString());
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  m_recoveryPanel->setVisible(!m_pendingDrafts.empty());
  if (m_pendingDrafts.empty()) return;
  auto* count = new QLabel(QString::number(m_pendingDrafts.size()) +
                           QStringLiteral(" draf belum tersimpan dipulihkan dari sesi sebelumnya."));
  count->setObjectName(QStringLiteral("recovery_count"));
  m_recoveryList->addWidget(count);
  for (const PendingDraftEntry& entry : m_pendingDrafts) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(sceneName(entry.sceneId));
    // A title is the writer's text, never markup.
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
    texts->addWidget(heading);
    QString body = entry.content;
    if (entry.corrupt) {
      line->setObjectName(QStringLiteral("recovery_corrupt_entry"));
      body = QStringLiteral("Isi draf tidak dapat dibaca (file journal korup atau terpotong). Draf ini tidak dapat "
                            "dipulihkan otomatis.");
      heading->setText(QStringLiteral("⚠ ") + sceneName(entry.sceneId));
    } else {
      line->setObjectName(QStringLiteral("recovery-entry-") + entry.sceneId);
      // The edit emptied the scene; restoring it clears the stored draft.
      if (entry.content.trimmed().isEmpty()) body = QStringLiteral("Adegan ini dikosongkan.");
      const QStringList lines = body.split(QLatin1Char('\n'));
      if (lines.size() > 2) body = lines.mid(0, 2).join(QLatin1Char('\n')) + QStringLiteral("…");
    }
    auto* content = new QLabel(body);
    content->setTextFormat(Qt::PlainText);
    content->setWordWrap(true);
    // A word longer than the page is wide (a pasted link, a run without
    // spaces) is cut at the edge rather than widening the page past its
    // buttons.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(content);
    row->addLayout(texts, 1);
    if (!entry.corrupt) {
      auto* restore = storyWorkspaceTextButton(QStringLiteral("Pulihkan Draft"));
      restore->setEnabled(!m_recoveryBusy);
      takeOnlySettledPresses(restore);
      connect(restore, &QPushButton::clicked, this, [this, entry] {
        async::launchAction(this, QStringLiteral("Pulihkan Draft"), restoreWhenConfirmed(entry));
      });
      row->addWidget(restore);
    }
    auto* discard = storyWorkspaceTextButton(QStringLiteral("Buang"));
    discard->setEnabled(!m_recoveryBusy);
    takeOnlySettledPresses(discard);
    connect(discard, &QPushButton::clicked, this,
            [this, entry] { async::launchAction(this, QStringLiteral("Buang draft"), discardWhenConfirmed(entry)); });
    row->addWidget(discard);
    m_recoveryList->addWidget(line);
  }
}

namespace {

QCoro::Task<void> writeRestoredDraft(std::shared_ptr<StoryRepositoryImpl> repository,
                                     std::shared_ptr<DurableDraftJournal> journal, PendingDraftEntry entry) {
  co_await repository->storeSceneDraft(entry.sceneId, entry.content);
  if (journal) co_await journal->removeKept(entry);
}

QCoro::Task<bool> askFirst(QWidget* parent, QString name, QString title, QString text, QString confirmLabel) {
  auto* dialog = new ZelkConfirmDialog(name, title, text, confirmLabel, true, parent->window(), QStringLiteral("Batal"));
  co_return co_await runModalDialog(dialog) == QDialog::Accepted;
}

void dropEntry(std::vector<PendingDraftEntry>& entries, const PendingDraftEntry& entry) {
  std::erase_if(entries, [&](const PendingDraftEntry& e) { return e == entry; });
}

}  // namespace

QCoro::Task<void> StoryWorkspaceScreen::restorePending(PendingDraftEntry entry) {
  if (!m_in.repository || m_recoveryBusy) co_return;
  m_recoveryBusy = true;
  rebuildRecovery();
  QPointer<StoryWorkspaceScreen> self = this;
  std::shared_ptr<Shared> shared = m_shared;
  auto write = [repository = m_in.repository, journal = m_in.draftJournal, entry] {
    return writeRestoredDraft(repository, journal, entry);
  };
  try {
    co_await shared->autosave->aroundExternalDraftWrite(entry.sceneId, write);
  } catch (...) {
    if (self) {
      m_recoveryBusy = false;
      rebuildRecovery();
    }
    throw;
  }
  if (!self) co_return;
  if (m_selectedSceneId == entry.sceneId) {
    setEditorText(entry.content, true);
    m_editor->setFocus();
    showWordCount(entry.content);
  }
  dropEntry(m_pendingDrafts, entry);
  m_recoveryBusy = false;
  rebuildRecovery();
}

QCoro::Task<void> StoryWorkspaceScreen::discardPending(PendingDraftEntry entry) {
  if (m_recoveryBusy) co_return;
  m_recoveryBusy = true;
  rebuildRecovery();
  QPointer<StoryWorkspaceScreen> self = this;
  std::shared_ptr<DurableDraftJournal> journal = m_in.draftJournal;
  try {
    if (journal) co_await journal->removeKept(entry);
  } catch (...) {
    if (self) {
      m_recoveryBusy = false;
      rebuildRecovery();
    }
    throw;
  }
  if (!self) co_return;
  dropEntry(m_pendingDrafts, entry);
  m_recoveryBusy = false;
  rebuildRecovery();
}

QCoro::Task<void> StoryWorkspaceScreen::restoreWhenConfirmed(PendingDraftEntry entry) {
  if (!m_in.repository || m_recoveryBusy) co_return;
  QPointer<StoryWorkspaceScreen> self = this;
  // The stored draft is written over, and nothing else holds it.
  const std::optional<QString> stored = m_in.repository->getSceneDraft(entry.sceneId);
  if (stored && !stored->trimmed().isEmpty() && *stored != entry.content) {
    const bool confirmed = co_await askFirst(
        this, QStringLiteral("recovery-restore-dialog"), QStringLiteral("Pulihkan draf?"),
        QStringLiteral("Draf tersimpan dari \u201C%1\u201D diganti dengan draf yang dipulihkan dan tidak dapat "
                       "dikembalikan.")
            .arg(sceneName(entry.sceneId)),
        QStringLiteral("Ganti draf tersimpan"));
    if (!confirmed || !self) co_return;
  }
  co_await restorePending(std::move(entry));
}

QCoro::Task<void> StoryWorkspaceScreen::discardWhenConfirmed(PendingDraftEntry entry) {
  if (m_recoveryBusy) co_return;
  QPointer<StoryWorkspaceScreen> self = this;
  const bool confirmed = co_await askFirst(
      this, QStringLiteral("recovery-discard-dialog"), QStringLiteral("Buang draf?"),
      QStringLiteral("Draf yang dipulihkan untuk \u201C%1\u201D dihapus untuk selamanya. Draf tersimpan tidak berubah.")
          .arg(sceneName(entry.sceneId)),
      QStringLiteral("Buang draf"));
  if (!confirmed || !self) co_return;
  co_await discardPending(std::move(entry));
}

}  // namespace zelk
