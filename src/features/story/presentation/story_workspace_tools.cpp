// The story workspace's scene tools: snapshots, novel search, quick
// references and the export section.
#include "core/async/launch.h"
#include "core/async/launch_action.h"
#include "core/errors.h"
#include "design_system/notice_host.h"
#include "features/story/application/story_exporters.h"
#include "features/story/presentation/reading_text_edit.h"
#include "features/story/presentation/story_tool_panels.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "features/story/presentation/story_workspace_shared.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace zelk {

namespace {

// Runs the scene tools as coroutines started from panels and dialogs: snapshots, quick references,
// novel search, document export, and archive export and import. Tasks that wait hold a guarded
// pointer to the screen and check it before touching members again. Recording a snapshot and
// exporting a document first save the typed text, because both read stored drafts. Generation
// counters discard scene loads and searches that a newer one has replaced, and a busy flag keeps
// archive jobs from overlapping.
QCoro::Task<std::vector<NovelSearchResult>> searchRepository(std::shared_ptr<StoryRepositoryImpl> repository,
                                                             QString query, std::function<bool()> overtaken) {
  // The coroutine's frame owns the shared pointer, so the repository outlives the search even when
  // the screen does not.
  co_return co_await repository->searchNovel(std::move(query), std::move(overtaken));
}

// Takes everything by value for the same reason as the search above: the restore may finish after
// the caller's copies are gone.
QCoro::Task<QString> restoreThroughRepository(std::shared_ptr<StoryRepositoryImpl> repository, QString sceneId,
                                              QString snapshotId) {
  co_return co_await repository->putBackSceneDraftSnapshot(std::move(sceneId), std::move(snapshotId));
}

}  // namespace

// Looks up the host at each call; where none is found the text is dropped silently.
void StoryWorkspaceScreen::notify(const QString& text) {
  if (NoticeHost* host = NoticeHost::of(this)) host->show(text);
}

// Empties both lists and redraws them before loading, so the previous scene's entries never stand
// under the new scene. Both loads carry the same generation.
void StoryWorkspaceScreen::startSceneLoads(const QString& sceneId, int generation) {
  m_snapshots.clear();
  m_quickRefs.clear();
  showSnapshots();
  showQuickRefs();
  async::launchAction(this, QStringLiteral("Muat snapshot"), loadSnapshotsFor(sceneId, generation));
  async::launchAction(this, QStringLiteral("Muat referensi cepat"), loadQuickRefsFor(sceneId, generation));
}

QCoro::Task<void> StoryWorkspaceScreen::loadSnapshotsFor(QString sceneId, int generation) {
  if (!m_in.repository) co_return;
  // Label, kind and time only: the list never reads the snapshots' texts.
  std::vector<SceneDraftSnapshotInfo> snapshots = m_in.repository->listSceneDraftSnapshots(sceneId);
  // A load started with generation 4 is dropped once m_loadGeneration is 5, so a late result
  // cannot replace the newer scene's list.
  if (generation != m_loadGeneration) co_return;
  m_snapshots = std::move(snapshots);
  showSnapshots();
}

QCoro::Task<void> StoryWorkspaceScreen::loadQuickRefsFor(QString sceneId, int generation) {
  if (!m_in.repository) co_return;
  std::vector<CharacterQuickRef> refs = m_in.repository->quickReferenceForScene(sceneId);
  if (generation != m_loadGeneration) co_return;
  m_quickRefs = std::move(refs);
  showQuickRefs();
}

// Pushes the whole state to the panel in one go, so it must be called after any change to the
// snapshots, the selected scene or the restoring id. An empty restoring id means that no restore
// is running.
void StoryWorkspaceScreen::showSnapshots() {
  if (m_snapshotsView == nullptr) return;
  m_snapshotsView->show({.hasRepository = static_cast<bool>(m_in.repository),
                         .hasScene = m_selectedSceneId.has_value(),
                         .snapshots = m_snapshots,
                         .restoringId = m_restoringSnapshotId});
}

void StoryWorkspaceScreen::showQuickRefs() {
  if (m_quickRefView != nullptr) m_quickRefView->show(m_selectedSceneId.has_value(), m_quickRefs);
}

void StoryWorkspaceScreen::showSearch() {
  if (m_searchView != nullptr) m_searchView->show(static_cast<bool>(m_in.repository), m_searchResults);
}

// open() returns at once, so the work continues in the accepted handler. The scene is read there
// and not here, which ties the snapshot to the scene selected when the writer confirms.
void StoryWorkspaceScreen::promptSnapshot() {
  if (!m_in.repository || !m_selectedSceneId) return;
  auto* dialog = new StoryPromptDialog(QStringLiteral("Rekam Snapshot"), QStringLiteral("Label snapshot"),
                                       QStringLiteral("Rekam"), false, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const QPointer<StoryWorkspaceScreen> self = this;
  connect(dialog, &QDialog::accepted, this, [self, dialog] {
    const QString label = dialog->text().trimmed();
    // A label of spaces only is trimmed to nothing and records no snapshot.
    if (!self || label.isEmpty() || !self->m_selectedSceneId) return;
    async::launchAction(self, QStringLiteral("Rekam snapshot"), self->recordSnapshot(*self->m_selectedSceneId, label));
  });
  dialog->open();
}

// Returns nothing when the text was saved, or the reason when it was not. With a scene id only
// that scene's edit counts; without one, an unsaved edit in any scene does. It also returns
// nothing when the screen has gone, so callers must check their own pointer before trusting the
// result.
QCoro::Task<std::optional<QString>> StoryWorkspaceScreen::saveTypedTextFirst(std::optional<QString> sceneId) {
  const QPointer<StoryWorkspaceScreen> self = this;
  // Holding the shared state keeps the autosave coordinator alive through the save, even if the
  // screen is destroyed meanwhile.
  const std::shared_ptr<Shared> shared = m_shared;
  // Cleared first, so that an error from an earlier save is not given as the reason for this one.
  m_lastSaveError.reset();
  co_await shared->autosave->saveNow();
  if (!self) co_return std::nullopt;
  const bool unsaved = sceneId ? shared->autosave->pendingContent(*sceneId).has_value()
                               : shared->autosave->hasPendingEdits();
  if (!unsaved) co_return std::nullopt;
  co_return m_lastSaveError.value_or(QStringLiteral("draft belum tersimpan"));
}

QCoro::Task<void> StoryWorkspaceScreen::recordSnapshot(QString sceneId, QString label) {
  const QPointer<StoryWorkspaceScreen> self = this;
  const std::shared_ptr<StoryRepositoryImpl> repository = m_in.repository;
  // The snapshot copies the stored draft: the text on screen is saved first.
  const std::optional<QString> unsaved = co_await saveTypedTextFirst(sceneId);
  if (!self) co_return;
  if (unsaved) {
    notify(QStringLiteral("Snapshot tidak dapat direkam: ") + *unsaved);
    co_return;
  }
  // The exception is kept and handled after the block, so one check for a destroyed screen covers
  // both outcomes.
  std::exception_ptr failure;
  try {
    co_await repository->recordSceneDraftSnapshot(sceneId, label);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    notify(QStringLiteral("Snapshot tidak dapat direkam: ") + async::failureMessage(failure));
    co_return;
  }
  // Reloads only if the scene is still selected, and with the current generation, since the one
  // from before the waits may be out of date.
  if (m_selectedSceneId == sceneId) co_await loadSnapshotsFor(sceneId, m_loadGeneration);
}

void StoryWorkspaceScreen::promptRetention() {
  if (!m_in.repository || !m_selectedSceneId) return;
  auto* dialog = new StoryPromptDialog(QStringLiteral("Atur Batas Retensi"), QStringLiteral("Batas snapshot (mis. 5)"),
                                       QStringLiteral("Terapkan"), true, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const QPointer<StoryWorkspaceScreen> self = this;
  connect(dialog, &QDialog::accepted, this, [self, dialog] {
    bool number = false;
    // Only a whole number above zero goes on: " 5 " gives 5, while "0", "-3" and "abc" close the
    // dialog without changing anything.
    const int limit = dialog->text().trimmed().toInt(&number);
    if (!self || !number || limit <= 0 || !self->m_selectedSceneId) return;
    async::launchAction(self, QStringLiteral("Atur retensi"), self->applyRetention(*self->m_selectedSceneId, limit));
  });
  dialog->open();
}

QCoro::Task<void> StoryWorkspaceScreen::applyRetention(QString sceneId, int limit) {
  const QPointer<StoryWorkspaceScreen> self = this;
  const std::shared_ptr<StoryRepositoryImpl> repository = m_in.repository;
  // A failure is not this screen's to report: the list stays as it was.
  co_await repository->storeDraftSnapshotRetention(sceneId, limit);
  // Another scene chosen meanwhile keeps its own list.
  if (self && m_selectedSceneId == sceneId) co_await loadSnapshotsFor(sceneId, m_loadGeneration);
}

// A non-empty restoring id blocks a second restore until the first has ended, whichever snapshot
// was clicked.
void StoryWorkspaceScreen::restoreSnapshot(const QString& snapshotId) {
  if (!m_in.repository || !m_selectedSceneId || !m_restoringSnapshotId.isEmpty()) return;
  async::launchAction(this, QStringLiteral("Pulihkan snapshot"), restoreSnapshotTask(*m_selectedSceneId, snapshotId));
}

QCoro::Task<void> StoryWorkspaceScreen::restoreSnapshotTask(QString sceneId, QString snapshotId) {
  const QPointer<StoryWorkspaceScreen> self = this;
  const std::shared_ptr<Shared> shared = m_shared;
  // Set and shown before the first wait, so the panel marks the snapshot and further clicks are
  // refused while the write runs.
  m_restoringSnapshotId = snapshotId;
  showSnapshots();
  // A plain lambda that calls a coroutine function: the arguments are copied into that function's
  // frame, so the running write does not depend on the lambda's captures.
  auto write = [repository = m_in.repository, sceneId, snapshotId] {
    return restoreThroughRepository(repository, sceneId, snapshotId);
  };
  QString restored;
  std::exception_ptr failure;
  try {
    // The write goes through the autosave coordinator instead of straight to the repository, so
    // the coordinator knows that this scene's draft is being changed from outside the editor.
    restored = co_await shared->autosave->aroundExternalDraftWrite(sceneId, write);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // The restore itself holds even if the writer has moved on; the editor takes the text only while
  // it still shows that scene, otherwise another scene's text would be overwritten on screen.
  if (!failure && m_selectedSceneId == sceneId && m_editor != nullptr) {
    setEditorText(restored, true);
    showWordCount(restored);
  }
  if (failure) notify(QStringLiteral("Snapshot tidak dapat dipulihkan: ") + async::failureMessage(failure));
  // Cleared after success and failure alike; left set, it would block every later restore in this
  // screen.
  m_restoringSnapshotId.clear();
  showSnapshots();
  if (m_selectedSceneId == sceneId) co_await loadSnapshotsFor(sceneId, m_loadGeneration);
}

void StoryWorkspaceScreen::promptNovelSearch() {
  if (!m_in.repository) return;
  auto* dialog = new StoryPromptDialog(QStringLiteral("Cari Novel"), QStringLiteral("Query novel..."),
                                       QStringLiteral("Cari"), false, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const QPointer<StoryWorkspaceScreen> self = this;
  connect(dialog, &QDialog::accepted, this, [self, dialog] {
    if (self) self->runNovelSearch(dialog->text());
  });
  dialog->open();
}

// Either source is enough: the supplied search function or the repository. Raising the counter
// before the task starts marks the earlier searches as overtaken: with the counter going from 3 to
// 4, the search holding 3 gives up.
void StoryWorkspaceScreen::runNovelSearch(const QString& query) {
  if (!m_in.repository && !m_in.searchNovel) return;
  async::launchAction(this, QStringLiteral("Cari"), searchTask(query, ++m_searchGeneration));
}

QCoro::Task<void> StoryWorkspaceScreen::searchTask(QString query, int generation) {
  const QPointer<StoryWorkspaceScreen> self = this;
  // A newer query overtakes this one: it stops, and its results never
  // replace the newer ones.
  std::function<bool()> overtaken = [self, generation] { return !self || self->m_searchGeneration != generation; };
  // The supplied function takes precedence over the repository. The local copy keeps the callable
  // alive in this frame during the wait.
  auto search = m_in.searchNovel;
  if (!search) {
    std::shared_ptr<StoryRepositoryImpl> repository = m_in.repository;
    search = [repository](QString text, std::function<bool()> stop) {
      return searchRepository(repository, std::move(text), std::move(stop));
    };
  }
  std::vector<NovelSearchResult> results = co_await search(query, overtaken);
  if (overtaken()) co_return;
  m_searchResults = std::move(results);
  showSearch();
}

// Selecting a scene needs the editor, so without one a click on a result has no effect.
void StoryWorkspaceScreen::openSearchResult(const NovelSearchResult& result) {
  if (m_editor == nullptr) return;
  selectScene(result.sceneId, result.sceneTitle);
}

// Creates the panel, connects its callbacks and gives it its first state. The pointer must be
// stored before showExport, which returns early without it.
QWidget* StoryWorkspaceScreen::buildExportPanel() {
  m_exportView = new StoryExportPanel;
  // Plain launch: it shows its own failure notice before passing the error on.
  m_exportView->onMarkdown = [this] { async::launch(exportDocument(DocumentFormat::markdown)); };
  m_exportView->onTxt = [this] { async::launch(exportDocument(DocumentFormat::txt)); };
  m_exportView->onDocx = [this] { async::launch(exportDocument(DocumentFormat::docx)); };
  m_exportView->onExportArchive = [this] {
    async::launchAction(this, QStringLiteral("Ekspor Novel workspace"), exportWorkspaceArchive());
  };
  m_exportView->onImportArchive = [this] {
    async::launchAction(this, QStringLiteral("Impor Novel workspace"), importWorkspaceArchive());
  };
  showExport();
  return m_exportView;
}

// Document export needs both a repository and a folder. The archive buttons appear when their
// callback exists, but are enabled only with a folder or a file picker and while no archive job
// runs, so this must be called each time the busy flag changes.
void StoryWorkspaceScreen::showExport() {
  if (m_exportView == nullptr) return;
  const bool documents = m_in.repository && !m_in.exportDirectory.isEmpty();
  m_exportView->show({.canExportDocuments = documents,
                      .showArchiveExport = static_cast<bool>(m_in.exportWorkspace),
                      .canExportArchive = !m_in.exportDirectory.isEmpty() && !m_archiveBusy,
                      .showArchiveImport = static_cast<bool>(m_in.importWorkspace),
                      .canImportArchive = static_cast<bool>(m_in.pickImportArchive) && !m_archiveBusy});
}

QCoro::Task<void> StoryWorkspaceScreen::exportDocument(DocumentFormat format) {
  if (!m_in.repository || m_in.exportDirectory.isEmpty()) co_return;
  const QPointer<StoryWorkspaceScreen> self = this;
  // The inputs are copied before the first wait, so the export can finish after the screen is
  // gone. This copy also keeps the repository alive, as the exporters receive only a raw pointer.
  const std::shared_ptr<StoryRepositoryImpl> repository = m_in.repository;
  const QString storyId = m_in.storyId;
  const QString folder = m_in.exportDirectory;
  const QString root = m_in.packageRoot;
  // The export copies the stored drafts, as a snapshot does.
  const std::optional<QString> unsaved = co_await saveTypedTextFirst(std::nullopt);
  if (!self) co_return;
  if (unsaved) {
    notify(QStringLiteral("Ekspor gagal: ") + *unsaved);
    co_return;
  }
  QString prefix;
  QString written;
  try {
    switch (format) {
      case DocumentFormat::markdown:
        prefix = QStringLiteral("Markdown diekspor: ");
        // The temporary exporter lives until the full expression ends, which includes the wait, so
        // it outlasts its own task.
        written = co_await StoryMarkdownExporter().writeExport(repository.get(), storyId, root, folder);
        break;
      case DocumentFormat::txt:
        prefix = QStringLiteral("TXT diekspor: ");
        written = co_await StoryTxtExporter().writeExport(repository.get(), storyId, root, folder);
        break;
      case DocumentFormat::docx:
        prefix = QStringLiteral("DOCX diekspor: ");
        written = co_await StoryDocxExporter().writeExport(repository.get(), storyId, root, folder);
        break;
    }
  } catch (...) {
    // Shown to the writer, and still reported as an unexpected failure.
    if (self) notify(QStringLiteral("Ekspor gagal: ") + async::failureMessage(std::current_exception()));
    throw;
  }
  if (self) notify(prefix + written);
}

QCoro::Task<void> StoryWorkspaceScreen::exportWorkspaceArchive() {
  if (!m_in.exportWorkspace || m_in.exportDirectory.isEmpty() || m_archiveBusy) co_return;
  const QPointer<StoryWorkspaceScreen> self = this;
  const auto choose = m_in.chooseExportOptions;
  const auto run = m_in.exportWorkspace;
  const QString storyId = m_in.storyId;
  const QString folder = m_in.exportDirectory;
  std::optional<WorkspaceExportOptions> options;
  if (choose) options = co_await choose(this);
  // Without a chooser the options stay unset and nothing is exported. The busy flag is tested
  // again because another archive job may have started while the choice was open.
  if (!options || !self || m_archiveBusy) co_return;
  // Set only once the options are known, so abandoning the choice cannot leave the buttons
  // disabled.
  m_archiveBusy = true;
  showExport();
  try {
    const QString archive = co_await run(storyId, *options, folder);
    if (self) notify(QStringLiteral("Novel workspace diekspor: ") + archive);
  } catch (...) {
    if (self) notify(QStringLiteral("Ekspor Novel workspace gagal: ") + async::failureMessage(std::current_exception()));
  }
  // Reached after success and failure, as the handler above does not rethrow. With the screen gone
  // there is no flag left to reset.
  if (!self) co_return;
  m_archiveBusy = false;
  showExport();
}

// Works in a fixed order: pick a file, check it, choose options, then import. Nothing is written
// by this task before the last step, and an empty answer from the picker or the chooser ends it
// quietly.
QCoro::Task<void> StoryWorkspaceScreen::importWorkspaceArchive() {
  if (!m_in.importWorkspace || !m_in.pickImportArchive || m_archiveBusy) co_return;
  const QPointer<StoryWorkspaceScreen> self = this;
  const auto pick = m_in.pickImportArchive;
  const auto preflight = m_in.preflightArchive;
  const auto choose = m_in.chooseImportOptions;
  const auto run = m_in.importWorkspace;
  QString file;
  {
    const std::optional<QString> picked = co_await pick(this);
    if (!picked || !self) co_return;
    file = *picked;
  }
  // Stays null when no check is supplied; the chooser and the import are then both handed that
  // null result.
  std::shared_ptr<const WorkspaceArchivePreflight> checked;
  try {
    if (preflight) checked = co_await preflight(file);
  } catch (...) {
    if (self) notify(QStringLiteral("Impor Novel workspace gagal: ") + async::failureMessage(std::current_exception()));
    // Ends before the busy flag is set, so a failed check needs no clean-up.
    co_return;
  }
  if (!self) co_return;
  std::optional<WorkspaceImportOptions> options;
  if (choose) {
    options = co_await choose(this, checked);
  }
  if (!options || !self || m_archiveBusy) co_return;
  m_archiveBusy = true;
  showExport();
  try {
    const WorkspaceRestoreResult result = co_await run(file, *options, checked);
    if (self) {
      // Reloads the hierarchy before the notice, so the imported content is being fetched by the
      // time the writer reads it.
      if (m_scroll != nullptr) reloadHierarchy();
      // The joined text belongs to the second branch alone, since + binds tighter than the
      // conditional. Three restored links give "Novel workspace diimpor: 3 link dipulihkan."; a
      // skipped import shows only the first message.
      notify(result.skipped ? QStringLiteral("Impor dilewati: workspace sudah ada.")
                            : QStringLiteral("Novel workspace diimpor: ") + QString::number(result.restoredLinks) +
                                  QStringLiteral(" link dipulihkan."));
    }
  } catch (...) {
    if (self) notify(QStringLiteral("Impor Novel workspace gagal: ") + async::failureMessage(std::current_exception()));
  }
  if (!self) co_return;
  m_archiveBusy = false;
  showExport();
}

}  // namespace zelk
