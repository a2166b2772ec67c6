#include "features/production_assets/presentation/sheet_core_save.h"

#include "core/async/keyed_async_mutex.h"
#include "core/async/launch.h"
#include "core/errors.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "database/sql/fold_gate_pass.h"
#include "design_system/notice_host.h"
#include "features/poster/presentation/poster_actions.h"
#include "features/poster/presentation/poster_text.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <QPointer>

namespace zelk {

namespace {

using CoreWrite = std::function<void(ProjectDatabase&, const DateTime&)>;

QCoro::Task<void> writeHeldCore(std::weak_ptr<ProjectSession> weak, const Clock* clock, CoreWrite write) {
  const std::shared_ptr<ProjectSession> session = weak.lock();
  if (!session) throw StateError(QStringLiteral("No project is open."));
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
  write(session->database(), clock->now());
}

// The writes of one value, one after another in the order of their
// commits: each, with what it does after its write, ends before the next
// one of that value begins.
KeyedAsyncMutex& coreTurns() {
  static KeyedAsyncMutex turns;
  return turns;
}

struct CoreSave {
  PosterText::SaveReport report;
  std::shared_ptr<ProjectSession> session;
  QPointer<NoticeHost> host;
  SheetCoreEdit edit;
  QString failurePrefix;
  const Clock* clock = nullptr;
  CoreWrite write;
  std::function<void(const QString& projectId)> refresh;
};

QCoro::Task<void> writeCore(CoreSave save) {
  const auto say = [&save](const QString& text) {
    if (save.host) save.host->show(text);
  };
  const std::shared_ptr<ProjectSession>& session = save.session;
  bool saved = false;
  try {
    // The window goes on turning while the fold's write holds the gate.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    save.write(session->database(), save.clock->now());
    saved = true;
  } catch (const ZelkException& error) {
    say(save.failurePrefix + error.userMessage());
  } catch (const std::exception& error) {
    say(save.failurePrefix + QString::fromUtf8(error.what()));
  }
  if (saved) {
    session->journaledEditSaved(save.edit.target, save.edit.text);
    // A value held since its text went is older than this one.
    session->takeHeldEdit(save.edit.target);
    save.report.finished(true);
  } else {
    // Should the text go while it shows the failed value, the session
    // holds it, and the close writes it again.
    const std::weak_ptr<ProjectSession> weak = session;
    save.report.finished(false, [weak, clock = save.clock, write = save.write, target = save.edit.target,
                                 base = save.edit.base](const QString& text) {
      const std::shared_ptr<ProjectSession> open = weak.lock();
      if (!open) return;
      open->holdUnkeptEdit({target, text, [weak, clock, write] { return writeHeldCore(weak, clock, write); }, base});
    });
  }
  save.refresh(session->manifest().projectId());
}

}  // namespace

void saveSheetCore(ProviderContainer& providers, QWidget* anchor, const SheetCoreEdit& edit,
                   const std::optional<QString>& refusal, const QString& failurePrefix, CoreWrite write,
                   std::function<void(const QString& projectId)> refresh) {
  const PosterText::SaveReport report = PosterText::committing();
  const std::shared_ptr<ProjectSession> session = openPosterSession(providers);
  if (report.asksForJournal()) {
    report.journalTo(posterTextJournal(session, edit.target, edit.base));
    return;
  }
  NoticeHost* host = anchor != nullptr ? NoticeHost::of(anchor) : nullptr;
  if (refusal) {
    if (host != nullptr) host->show(*refusal);
    report.finished(false);
    return;
  }
  if (!session) return;
  CoreSave save{report,        session, host, edit, failurePrefix, providers.read(projectClockProvider),
                std::move(write), std::move(refresh)};
  // Plain launch: writeCore shows its own failure notice and tells the report.
  async::launch(coreTurns().run(edit.target, [save = std::move(save)] { return writeCore(save); }));
}

}  // namespace zelk
