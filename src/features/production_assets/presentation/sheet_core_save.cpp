#include "features/production_assets/presentation/sheet_core_save.h"

#include "core/errors.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "design_system/notice_host.h"
#include "features/poster/presentation/poster_actions.h"
#include "features/poster/presentation/poster_text.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

namespace {

using CoreWrite = std::function<void(ProjectDatabase&, const DateTime&)>;

QCoro::Task<void> writeHeldCore(std::weak_ptr<ProjectSession> weak, const Clock* clock, CoreWrite write) {
  const std::shared_ptr<ProjectSession> session = weak.lock();
  if (!session) throw StateError(QStringLiteral("No project is open."));
  write(session->database(), clock->now());
  co_return;
}

}  // namespace

void saveSheetCore(ProviderContainer& providers, QWidget* anchor, const SheetCoreEdit& edit,
                   const std::optional<QString>& refusal, const QString& failurePrefix, CoreWrite write,
                   const std::function<void(const QString& projectId)>& refresh) {
  const PosterText::SaveReport report = PosterText::committing();
  const std::shared_ptr<ProjectSession> session = openPosterSession(providers);
  if (report.asksForJournal()) {
    report.journalTo(posterTextJournal(session, edit.target, edit.base));
    return;
  }
  NoticeHost* host = anchor != nullptr ? NoticeHost::of(anchor) : nullptr;
  const auto say = [host](const QString& text) {
    if (host != nullptr) host->show(text);
  };
  if (refusal) {
    say(*refusal);
    report.finished(false);
    return;
  }
  if (!session) return;
  const Clock* clock = providers.read(projectClockProvider);
  bool saved = false;
  try {
    write(session->database(), clock->now());
    saved = true;
  } catch (const ZelkException& error) {
    say(failurePrefix + error.userMessage());
  } catch (const std::exception& error) {
    say(failurePrefix + QString::fromUtf8(error.what()));
  }
  if (saved) {
    session->journaledEditSaved(edit.target, edit.text);
    // A value held since its text went is older than this one.
    session->takeHeldEdit(edit.target);
    report.finished(true);
  } else {
    // Should the text go while it shows the failed value, the session
    // holds it, and the close writes it again.
    const std::weak_ptr<ProjectSession> weak = session;
    report.finished(false, [weak, clock, write, target = edit.target, base = edit.base](const QString& text) {
      const std::shared_ptr<ProjectSession> open = weak.lock();
      if (!open) return;
      open->holdUnkeptEdit({target, text, [weak, clock, write] { return writeHeldCore(weak, clock, write); }, base});
    });
  }
  refresh(session->manifest().projectId());
}

}  // namespace zelk
