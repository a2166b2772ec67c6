#include "features/production_assets/presentation/sheet_core_save.h"

#include "core/errors.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "design_system/notice_host.h"
#include "features/poster/presentation/poster_text.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

void saveSheetCore(ProviderContainer& providers, QWidget* anchor, const std::optional<QString>& refusal,
                   const QString& failurePrefix, const std::function<void(ProjectDatabase&, const DateTime&)>& write,
                   const std::function<void(const QString& projectId)>& refresh) {
  const PosterText::SaveReport report = PosterText::committing();
  NoticeHost* host = anchor != nullptr ? NoticeHost::of(anchor) : nullptr;
  const auto say = [host](const QString& text) {
    if (host != nullptr) host->show(text);
  };
  if (refusal) {
    say(*refusal);
    report.finished(false);
    return;
  }
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession> session = sessions.hasValue() ? *sessions.valueOrNull() : nullptr;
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
  report.finished(saved);
  refresh(session->manifest().projectId());
}

}  // namespace zelk
