#include "project_store/persistence/kept_edits_waiting.h"

#include "core/async/launch.h"
#include "core/async/launch_action.h"
#include "core/errors.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_store_providers.h"

#include <algorithm>

namespace zelk {

namespace {

const KeptEditKind* kindOf(const std::vector<KeptEditKind>& kinds, const QString& target) {
  for (const KeptEditKind& kind : kinds) {
    if (target.startsWith(kind.prefix)) return &kind;
  }
  return nullptr;
}

}  // namespace

QCoro::Task<void> KeptEditsWaiting::arrive(std::shared_ptr<ProjectSession> session, std::vector<KeptEdit> edits) {
  const auto self = retain();
  const QString projectId = session->manifest().projectId();
  const std::vector<KeptEditKind> kinds = ref().read(keptEditKindsProvider);
  const QString folder = ref().read(keptEditsFolderProvider);
  const Clock* clock = ref().read(projectClockProvider);
  std::vector<WaitingKeptEdit> waiting;
  for (const KeptEdit& edit : edits) {
    const KeptEditKind* kind = kindOf(kinds, edit.target);
    WaitingKeptEdit line{projectId, edit.target, edit.text, edit.target, false, QString()};
    if (kind == nullptr) {
      waiting.push_back(std::move(line));
      continue;
    }
    try {
      if (kind->describe) line.label = kind->describe(*session, edit.target);
      const Ref through = ref();
      const std::optional<QString> stored = co_await kind->read(through, session, edit.target);
      line.gone = !stored.has_value();
      if (stored && *stored == edit.text) {
        // The target holds the text already (its save went through before
        // the end, or it was typed back): nothing is left to offer.
        const DateTime now = clock->now();
        co_await KeptEdits::forget(folder, projectId, edit.target, now);
        continue;
      }
      if (stored && edit.base && *stored == *edit.base) {
        // Nothing changed the target since the edit began: it takes the edit.
        co_await kind->store(through, session, edit.target, edit.text);
        const DateTime now = clock->now();
        co_await KeptEdits::forget(folder, projectId, edit.target, now);
        continue;
      }
    } catch (...) {
      line.failure = async::failureMessage(std::current_exception());
    }
    waiting.push_back(std::move(line));
  }
  if (!mounted()) co_return;
  setState(std::move(waiting));
}

std::optional<WaitingKeptEdit> KeptEditsWaiting::find(const QString& target) const {
  const std::vector<WaitingKeptEdit> lines = state();
  const auto found =
      std::find_if(lines.begin(), lines.end(), [&target](const WaitingKeptEdit& line) { return line.target == target; });
  if (found == lines.end()) return std::nullopt;
  return *found;
}

void KeptEditsWaiting::remove(const QString& target) {
  std::vector<WaitingKeptEdit> lines = state();
  std::erase_if(lines, [&target](const WaitingKeptEdit& line) { return line.target == target; });
  setState(std::move(lines));
}

QCoro::Task<void> KeptEditsWaiting::store(QString target) {
  const auto self = retain();
  const std::optional<WaitingKeptEdit> line = find(target);
  if (!line) co_return;
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(ref());
  const std::vector<KeptEditKind> kinds = ref().read(keptEditKindsProvider);
  const KeptEditKind* kind = kindOf(kinds, target);
  std::exception_ptr failure;
  try {
    if (!session || session->manifest().projectId() != line->projectId) {
      throw StateError(QStringLiteral("No project is open."));
    }
    if (kind == nullptr || !kind->store) throw StateError(QStringLiteral("Nothing can store this edit"));
    const Ref through = ref();
    co_await kind->store(through, session, target, line->text);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (mounted()) {
      std::vector<WaitingKeptEdit> lines = state();
      for (WaitingKeptEdit& each : lines) {
        if (each.target == target) each.failure = async::failureMessage(failure);
      }
      setState(std::move(lines));
    }
    std::rethrow_exception(failure);
  }
  // Stored: the record may go, and a failure to rewrite it only leaves the
  // edit to be offered again.
  const QString folder = ref().read(keptEditsFolderProvider);
  const DateTime now = ref().read(projectClockProvider)->now();
  try {
    co_await KeptEdits::forget(folder, line->projectId, target, now);
  } catch (...) {
    async::reportUnhandledError(std::current_exception());
  }
  if (mounted()) remove(target);
}

QCoro::Task<void> KeptEditsWaiting::drop(QString target) {
  const auto self = retain();
  const std::optional<WaitingKeptEdit> line = find(target);
  if (!line) co_return;
  const QString folder = ref().read(keptEditsFolderProvider);
  const DateTime now = ref().read(projectClockProvider)->now();
  co_await KeptEdits::forget(folder, line->projectId, target, now);
  if (mounted()) remove(target);
}

bool KeptEditsWaiting::open(const QString& target) {
  const std::optional<WaitingKeptEdit> line = find(target);
  if (!line || line->gone) return false;
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(ref());
  if (!session || session->manifest().projectId() != line->projectId) return false;
  const std::vector<KeptEditKind> kinds = ref().read(keptEditKindsProvider);
  const KeptEditKind* kind = kindOf(kinds, target);
  if (kind == nullptr || !kind->open) return false;
  return kind->open(ref(), *session, target);
}

}  // namespace zelk
