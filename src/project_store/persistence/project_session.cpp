#include "project_store/persistence/project_session.h"

#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "core/jobs/background_job_queue.h"
#include "core/platform/file_system.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/sql/commit_wait.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_session_services.h"
#include "project_store/persistence/session_closes.h"
#include "project_store/persistence/unsaved_edits_error.h"
#include "project_store/project_package/project_manifest_writer.h"

#include <QLoggingCategory>

#include <algorithm>

namespace zelk {

namespace {

Q_LOGGING_CATEGORY(editJournalLog, "zelk.edit-journal")

QCoro::Task<void> awaitClose(SharedFuture<void> operation) { co_await operation; }

// Runs one close step unless its flag says it is done; the first error is
// kept and the caller goes on with the next step.
template <typename Step>
QCoro::Task<void> runStep(bool& done, std::exception_ptr& firstError, Step step) {
  if (done) co_return;
  try {
    co_await step();
    done = true;
  } catch (...) {
    if (!firstError) firstError = std::current_exception();
  }
}

QCoro::Task<void> done() { co_return; }

}  // namespace

std::shared_ptr<ProjectSession> ProjectSession::create(Parts parts, const Clock& clock) {
  return std::shared_ptr<ProjectSession>(new ProjectSession(std::move(parts), clock));
}

ProjectSession::ProjectSession(Parts parts, const Clock& clock)
    : m_parts(std::move(parts)),
      m_clock(clock),
      m_editJournal(std::make_shared<DurableDraftJournal>(editJournalFolder(m_parts.package), m_parts.package.root())) {}

ProjectSession::~ProjectSession() {
  // The runtime refers to the database; it goes first.
  m_parts.workspaceServices.reset();
  m_parts.mutationRuntime.reset();
}

QCoro::Task<void> ProjectSession::save() {
  if (m_parts.mode == ProjectOpenMode::readOnly) {
    throw StateError(QStringLiteral("Read-only project sessions cannot be saved"));
  }
  const auto self = shared_from_this();
  co_await m_parts.database->checkpointWal(ProjectDatabase::Checkpoint::Truncate);
  const ProjectManifest& read = m_parts.manifest;
  const ProjectManifest saved(ProjectManifest::Fields{
      .schemaVersion = read.schemaVersion(),
      .projectId = read.projectId(),
      .name = read.name(),
      .description = read.description(),
      .createdAt = read.createdAt(),
      .updatedAt = m_clock.nowUtc(),
      .applicationVersion = read.applicationVersion(),
      .databaseFile = read.databaseFile(),
      .projectVersion = read.projectVersion(),
      .tags = read.tags(),
  });
  // The write waits for the disk twice (the file, then its new name): off
  // the UI thread. Copies go along; the session may close meanwhile.
  // Made before the co_await, not inside its expression: built there, its
  // captured manifest was freed once too often (GCC 12).
  auto write = [package = m_parts.package, manifest = saved] { ProjectManifestWriter(package).write(manifest); };
  co_await async::runOnWorker(std::move(write));
  co_await m_parts.mutationRuntime->markSaved();
}

StreamSubscription ProjectSession::onAboutToClose(std::function<void()> listener) {
  return m_aboutToClose.listen([listener = std::move(listener)](bool) { listener(); });
}

StreamSubscription ProjectSession::registerFlush(Flush flush, std::function<bool()> unsaved) {
  const int id = ++m_nextFlushId;
  m_flushes.emplace(id, Editor{std::move(flush), std::move(unsaved)});
  const std::weak_ptr<ProjectSession> weak = weak_from_this();
  return StreamSubscription([weak, id] {
    const auto self = weak.lock();
    if (!self) return;
    self->m_flushes.erase(id);
    self->unsavedEditsChanged();
  });
}

bool ProjectSession::hasUnsavedEdits() const {
  if (!m_heldEdits.empty()) return true;
  return std::any_of(m_flushes.begin(), m_flushes.end(),
                     [](const auto& entry) { return entry.second.unsaved && entry.second.unsaved(); });
}

void ProjectSession::unsavedEditsChanged() {
  if (!m_unsavedEditsChanges.isClosed()) m_unsavedEditsChanges.add(true);
}

bool ProjectSession::holdUnkeptEdit(HeldEdit edit) {
  // Nothing is written once the close is past the final saves.
  if (m_aboutToClose.isClosed()) return false;
  const QString target = edit.target;
  m_heldEdits.insert_or_assign(target, std::move(edit));
  unsavedEditsChanged();
  return true;
}

std::optional<QString> ProjectSession::heldEdit(const QString& target) const {
  const auto found = m_heldEdits.find(target);
  if (found == m_heldEdits.end()) return std::nullopt;
  return found->second.text;
}

std::optional<QString> ProjectSession::heldEditBase(const QString& target) const {
  const auto found = m_heldEdits.find(target);
  if (found == m_heldEdits.end()) return std::nullopt;
  return found->second.base;
}

std::vector<std::pair<QString, QString>> ProjectSession::heldEditsUnder(const QString& prefix) const {
  std::vector<std::pair<QString, QString>> edits;
  for (const auto& [target, edit] : m_heldEdits) {
    if (target.startsWith(prefix)) edits.emplace_back(target, edit.text);
  }
  return edits;
}

std::optional<QString> ProjectSession::takeHeldEdit(const QString& target) {
  const auto found = m_heldEdits.find(target);
  if (found == m_heldEdits.end()) return std::nullopt;
  QString text = found->second.text;
  m_heldEdits.erase(found);
  unsavedEditsChanged();
  return text;
}

StreamSubscription ProjectSession::registerUnsavedTexts(DescribeUnsaved describe) {
  const int id = m_nextFlushId++;
  m_describers.emplace(id, std::move(describe));
  const std::weak_ptr<ProjectSession> weak = weak_from_this();
  return StreamSubscription([weak, id] {
    if (const auto self = weak.lock()) self->m_describers.erase(id);
  });
}

std::vector<std::pair<QString, QString>> ProjectSession::unsavedTexts() const {
  std::map<QString, QString> texts;
  for (const auto& [target, edit] : m_journaled) texts[target] = edit.text;
  for (const auto& [target, edit] : m_heldEdits) texts[target] = edit.text;
  for (const auto& [id, describe] : m_describers) {
    if (!describe) continue;
    for (auto& [target, text] : describe()) texts[target] = std::move(text);
  }
  return {texts.begin(), texts.end()};
}

std::optional<QString> ProjectSession::unsavedBase(const QString& target) const {
  if (m_heldEdits.contains(target)) return heldEditBase(target);
  const auto found = m_journaled.find(target);
  if (found == m_journaled.end()) return std::nullopt;
  return found->second.base;
}

QString ProjectSession::editJournalFolder(const ProjectPackage& package) {
  return package.recoveryDirectory() + QStringLiteral("/edit-journal");
}

void ProjectSession::journalEdit(const QString& target, const QString& text, std::optional<QString> base) {
  if (m_parts.mode == ProjectOpenMode::readOnly || m_aboutToClose.isClosed()) return;
  m_journaled.insert_or_assign(target, JournaledEdit{text, std::move(base)});
  m_journalRemovals.erase(target);
  queueJournalWrite(target);
}

void ProjectSession::journaledEditSaved(const QString& target, const QString& text) {
  const auto found = m_journaled.find(target);
  if (found != m_journaled.end()) {
    if (found->second.text != text) return;
    m_journaled.erase(found);
  }
  m_journalRemovals.insert_or_assign(target, text);
  queueJournalWrite(target);
}

void ProjectSession::forgetJournaledEdit(const QString& target) {
  if (m_journaled.erase(target) == 0) return;
  m_journalRemovals.insert_or_assign(target, std::nullopt);
  queueJournalWrite(target);
}

std::optional<QString> ProjectSession::journaledEdit(const QString& target) const {
  const auto found = m_journaled.find(target);
  if (found == m_journaled.end()) return std::nullopt;
  return found->second.text;
}

void ProjectSession::queueJournalWrite(const QString& target) {
  // Past the final saves the package takes nothing more.
  if (m_aboutToClose.isClosed()) return;
  // Typing faster than the disk writes only the newest text of a target.
  if (std::find(m_journalQueue.begin(), m_journalQueue.end(), target) == m_journalQueue.end()) {
    m_journalQueue.push_back(target);
  }
  if (m_journalWriting) return;
  m_journalWriting.emplace();
  async::launch(writeEditJournal(shared_from_this()));
}

// A write of typed text waits only for its landing, where a kill keeps it:
// neither for its flushes, which on a disk shared with other writers wait
// behind theirs, nor for a removal's wait for the database to be on the
// disk. Those run as tails, in the journal's order of each target.
QCoro::Task<void> ProjectSession::writeEditJournal(std::shared_ptr<ProjectSession> self) {
  const std::shared_ptr<DurableDraftJournal> journal = self->m_editJournal;
  while (!self->m_journalQueue.empty()) {
    const QString target = self->m_journalQueue.front();
    self->m_journalQueue.erase(self->m_journalQueue.begin());
    if (const auto found = self->m_journaled.find(target); found != self->m_journaled.end()) {
      const JournaledEdit edit = found->second;
      self->m_journaledOnDisk.erase(target);
      const Completer<void> landed;
      QCoro::Task<void> written = edit.text.trimmed().isEmpty()
                                      ? journal->stageCleared(target, edit.text, edit.base, landed)
                                      : journal->stage(target, edit.text, edit.base, landed);
      self->trackJournalTail(recordJournaled(self, target, edit.text, std::move(written)));
      try {
        co_await landed.future();
      } catch (...) {
        // Told by the tail, which meets the same failure.
      }
    } else if (const auto removal = self->m_journalRemovals.find(target); removal != self->m_journalRemovals.end()) {
      const std::optional<QString> saved = removal->second;
      self->m_journalRemovals.erase(removal);
      self->m_journaledOnDisk.erase(target);
      self->trackJournalTail(removeJournaled(self, target, saved));
    }
  }
  const Completer<void> written = *self->m_journalWriting;
  self->m_journalWriting.reset();
  written.complete();
}

void ProjectSession::trackJournalTail(QCoro::Task<void> tail) {
  const std::uint64_t id = ++m_nextJournalTail;
  async::launch(runJournalTail(shared_from_this(), id, std::move(tail)));
}

QCoro::Task<void> ProjectSession::runJournalTail(std::shared_ptr<ProjectSession> self, std::uint64_t id,
                                                 QCoro::Task<void> tail) {
  const Completer<void> done;
  self->m_journalTails.emplace(id, done.future());
  try {
    co_await std::move(tail);
  } catch (const std::exception& error) {
    // The session still counts the text as unsaved, so a forced exit
    // keeps it in the app's own folder.
    qCWarning(editJournalLog).noquote() << "An edit was not journaled:" << QString::fromUtf8(error.what());
  }
  self->m_journalTails.erase(id);
  done.complete();
}

QCoro::Task<void> ProjectSession::recordJournaled(std::shared_ptr<ProjectSession> self, QString target, QString text,
                                                  QCoro::Task<void> written) {
  co_await std::move(written);
  // Writes of one target finish in the order they were asked.
  self->m_journaledOnDisk.insert_or_assign(target, text);
}

QCoro::Task<void> ProjectSession::removeJournaled(std::shared_ptr<ProjectSession> self, QString target,
                                                  std::optional<QString> saved) {
  // The copy goes only once the saved text survives a power cut; the entry
  // is removed only while it still holds that text.
  co_await sql::writesDurable(self->database());
  // With no newer text of the target journaled since, whatever its entry
  // holds (an earlier keystroke whose successor was saved before it was
  // written) is older than what is stored.
  const std::optional<QString> holding = self->m_journaled.contains(target) ? saved : std::nullopt;
  co_await self->m_editJournal->acknowledge(target, holding);
}

bool ProjectSession::journalHolds(const QString& target, const QString& text) const {
  const auto found = m_journaledOnDisk.find(target);
  return found != m_journaledOnDisk.end() && found->second == text;
}

bool ProjectSession::journalHoldsEveryEdit() const {
  return std::all_of(m_journaled.begin(), m_journaled.end(),
                     [this](const auto& entry) { return journalHolds(entry.first, entry.second.text); });
}

QCoro::Task<void> ProjectSession::settleEditJournal() {
  const auto self = shared_from_this();
  while (m_journalWriting || !m_journalTails.empty()) {
    const SharedFuture<void> running = m_journalWriting ? m_journalWriting->future() : m_journalTails.begin()->second;
    co_await running;
  }
}

QCoro::Task<void> ProjectSession::saveHeldEdits() {
  std::vector<QString> targets;
  for (const auto& [target, edit] : m_heldEdits) targets.push_back(target);
  std::optional<QString> failure;
  bool failedJournaled = true;
  for (const QString& target : targets) {
    const auto found = m_heldEdits.find(target);
    if (found == m_heldEdits.end()) continue;
    const HeldEdit edit = found->second;
    std::optional<QString> failed;
    try {
      if (!edit.save) throw StateError(QStringLiteral("The edit has no way to be saved"));
      co_await edit.save();
    } catch (const ZelkException& error) {
      failed = error.userMessage();
    } catch (const std::exception& error) {
      failed = QString::fromUtf8(error.what());
    }
    if (failed) {
      if (!failure) failure = failed;
      if (journaledEdit(target) != edit.text) failedJournaled = false;
      continue;
    }
    journaledEditSaved(target, edit.text);
    // An editor may have taken it back, or a newer text replaced it, meanwhile.
    const auto saved = m_heldEdits.find(target);
    if (saved != m_heldEdits.end() && saved->second.text == edit.text) {
      m_heldEdits.erase(saved);
      unsavedEditsChanged();
    }
  }
  if (!failure) co_return;
  // The edit journal keeps what the held edits hold, once its writes are
  // done and only where the disk took them: going on then loses nothing.
  co_await settleEditJournal();
  for (const auto& [target, edit] : m_heldEdits) {
    if (!journalHolds(target, edit.text)) failedJournaled = false;
  }
  if (failedJournaled) throw UnsavedEditsError(*failure);
  throw UnkeptEditsError(*failure);
}

StreamSubscription ProjectSession::onUnsavedEditsChanged(std::function<void()> listener) {
  return m_unsavedEditsChanges.listen([listener = std::move(listener)](bool) { listener(); });
}

QCoro::Task<void> ProjectSession::close() {
  if (m_closeOperation) return awaitClose(*m_closeOperation);
  Completer<void> completer;
  m_closeOperation = completer.future();
  // Its last steps run on workers, after its callers may have stopped
  // waiting: the next open waits for them.
  SessionCloses::track(m_parts.package, completer.future());
  // The steps may finish, and a failure forget the operation, before
  // `launch` returns.
  async::launch(driveClose(shared_from_this(), completer));
  return awaitClose(completer.future());
}

QCoro::Task<void> ProjectSession::flushEdits() {
  const auto self = shared_from_this();
  co_await runFlushes(false);
}

QCoro::Task<void> ProjectSession::runFlushes(bool closing) {
  if (m_databaseClosed) co_return;
  // Editors may unregister while others save.
  std::vector<int> ids;
  for (const auto& [id, flush] : m_flushes) ids.push_back(id);
  std::exception_ptr firstError;
  for (const int id : ids) {
    const auto found = m_flushes.find(id);
    if (found == m_flushes.end()) continue;
    const Flush flush = found->second.flush;
    try {
      co_await flush();
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  }
  std::exception_ptr heldFailure;
  try {
    co_await saveHeldEdits();
  } catch (...) {
    heldFailure = std::current_exception();
  }
  if (closing && m_keepUnsavedEdits) {
    // The user chose to go on without them.
    m_heldEdits.clear();
    co_return;
  }
  // An edit nobody else holds is the one the user must hear about first.
  if (heldFailure) std::rethrow_exception(heldFailure);
  if (!firstError) co_return;
  try {
    std::rethrow_exception(firstError);
  } catch (const UnkeptEditsError&) {
    throw;
  } catch (const ZelkException& error) {
    throw UnsavedEditsError(error.userMessage());
  } catch (const std::exception& error) {
    throw UnsavedEditsError(QString::fromUtf8(error.what()));
  } catch (...) {
    throw UnsavedEditsError(QStringLiteral("unknown error"));
  }
}

QCoro::Task<void> ProjectSession::driveClose(std::shared_ptr<ProjectSession> self, Completer<void> completer) {
  try {
    // Final saves first, while nothing is closed: a failed one leaves the
    // session open for the user's decision.
    co_await self->runFlushes(true);
    // What is journaled now no final save stored: an editor's typing never
    // saved goes with the close as with the editor, unless the user chose
    // to keep what could not be saved.
    if (!self->m_keepUnsavedEdits) {
      std::vector<QString> unsaved;
      for (const auto& [target, edit] : self->m_journaled) unsaved.push_back(target);
      for (const QString& target : unsaved) self->forgetJournaledEdit(target);
    }
    // Nothing is written into the package once the close goes on.
    co_await self->settleEditJournal();
    if (!self->m_aboutToClose.isClosed()) {
      self->m_aboutToClose.add(true);
      self->m_aboutToClose.close();
    }
    // Their saves may refer to the session itself.
    self->m_heldEdits.clear();
    co_await self->runCloseSteps();
  } catch (...) {
    // Forgotten before anyone resumes, so a retry starts a fresh close.
    self->m_closeOperation.reset();
    completer.completeError(std::current_exception());
    co_return;
  }
  completer.complete();
}

QCoro::Task<void> ProjectSession::runCloseSteps() {
  std::exception_ptr firstError;
  // Nothing it does may outlive the open database or the session's lock.
  if (m_parts.workspaceServices) co_await m_parts.workspaceServices->stopBackgroundWork();
  const auto clearCache = [this]() -> QCoro::Task<void> {
    if (m_parts.workspaceServices) m_parts.workspaceServices->clearProjectionCache();
    return done();
  };
  co_await runStep(m_cacheCleared, firstError, clearCache);
  const auto disposeRuntime = [this] { return m_parts.mutationRuntime->dispose(); };
  co_await runStep(m_runtimeDisposed, firstError, disposeRuntime);
  // No job is ever submitted to the queue, so there is nothing to cancel or
  // await before it goes.
  const auto disposeQueue = [this] {
    m_parts.jobQueue->dispose();
    return done();
  };
  co_await runStep(m_jobQueueDisposed, firstError, disposeQueue);
  // Its last flush and its fold wait on the disk: on a worker.
  const auto closeDatabase = [this] { return m_parts.database->closeOnWorker(); };
  co_await runStep(m_databaseClosed, firstError, closeDatabase);
  if (m_parts.mode == ProjectOpenMode::readWrite) {
    const auto releaseLock = [this] { return m_parts.sessionLock->release(); };
    co_await runStep(m_sessionLockReleased, firstError, releaseLock);
    try {
      fs::removeFile(m_parts.package.lockFile());
    } catch (const FileSystemException& error) {
      if (error.kind() != FileSystemErrorKind::NotFound && !firstError) firstError = std::current_exception();
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  }
  if (firstError) std::rethrow_exception(firstError);
}

}  // namespace zelk
