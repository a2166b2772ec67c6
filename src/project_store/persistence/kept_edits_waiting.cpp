/*
 * Decides what becomes of kept edits once their project is open, and holds the ones that need the
 * user's choice. Arriving edits are compared with what their targets store: some go straight into
 * place, the rest become lines in the state. Storing, dropping and opening then act on one line by
 * its id, through the kind whose prefix matches the target. An edit is taken out of the record on
 * disk only after it is in place or the user drops it, so an interruption offers it again instead
 * of losing it.
 */
#include "project_store/persistence/kept_edits_waiting.h"

#include "core/async/launch.h"
#include "core/async/launch_action.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_store_providers.h"

#include <QFileInfo>

#include <algorithm>
#include <map>

namespace zelk {

namespace {

// The first matching prefix wins, so a kind whose prefix begins another's must come after it. The
// result points into `kinds`, which has to outlive its use; the coroutines keep their own copy
// across their awaits.
const KeptEditKind* kindOf(const std::vector<KeptEditKind>& kinds, const QString& target) {
  for (const KeptEditKind& kind : kinds) {
    if (target.startsWith(kind.prefix)) return &kind;
  }
  return nullptr;
}

// A refusal of the store's own, already in the words the line shows.
class KeptEditRefusal final : public StateError {
 public:
  using StateError::StateError;
};

// A path ending in a slash has no file name, so the whole path is quoted.
QString quotedName(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return QStringLiteral("\u201C%1\u201D").arg(name.isEmpty() ? path : name);
}

// A message of our own reads on after "…: ".
QString continuing(QString message) {
  // Only a capital followed by a small letter is lowered: "The file" becomes "the file", while
  // "JSON error" keeps its capitals.
  if (message.size() > 1 && message[0].isUpper() && message[1].isLower()) message[0] = message[0].toLower();
  if (!message.endsWith(QLatin1Char('.'))) message += QLatin1Char('.');
  return message;
}

const QString kKeepItSafe = QStringLiteral(" Copy the text to keep it safe, then try again.");

}  // namespace

// Gives the words that follow a line's label, chosen by the type of the exception. `failure` must
// not be null, since rethrowing a null pointer is undefined.
QString keptEditFailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const fs::UnusableFileException& error) {
    if (error.operation() == QLatin1String("Not a regular file")) {
      return QStringLiteral("something other than a file (a folder or a link) stands where %1 belongs. Put the "
                            "file back as it was, then try again; the text can be copied meanwhile.")
          .arg(quotedName(error.path()));
    }
    return QStringLiteral("%1 is larger than the app reads. Copy the text to keep it safe.").arg(quotedName(error.path()));
  } catch (const FileSystemException& error) {
    const QString name = quotedName(error.path());
    switch (error.kind()) {
      case FileSystemErrorKind::NoSpace:
        return QStringLiteral("the disk is full. Free some space on it, then try again.");
      case FileSystemErrorKind::AccessDenied:
        return QStringLiteral("the app may not write %1. Let it write to the project's folder, then try again.")
            .arg(name);
      case FileSystemErrorKind::NotFound:
        return QStringLiteral("%1 is missing from the project's folder.").arg(name) + kKeepItSafe;
      case FileSystemErrorKind::Busy:
        return QStringLiteral("another program holds %1. Close it, then try again.").arg(name);
      default:
        return QStringLiteral("%1 could not be written").arg(name) +
               (error.osMessage().isEmpty() ? QString() : QStringLiteral(" (") + error.osMessage() + QLatin1Char(')')) +
               QLatin1Char('.') + kKeepItSafe;
    }
  } catch (const KeptEditRefusal& refusal) {
    // Passed on unchanged: these texts already say what to do, so the advice to copy is not added.
    return refusal.message();
  } catch (const DatabaseClosedException&) {
    return QStringLiteral("the project was closed. Open it again to choose.");
  } catch (const ZelkException& error) {
    const QString message = error.userMessage();
    // These cases are told apart only by the message's wording, and the match is case-sensitive;
    // rewording such a message sends it to the general text below.
    if (message.contains(QLatin1String("disk is full"))) {
      return QStringLiteral("the disk is full. Free some space on it, then try again.");
    }
    if (message.contains(QLatin1String("database is locked")) || message.contains(QLatin1String("database is busy"))) {
      return QStringLiteral("another program is writing to the project. Try again in a moment.");
    }
    return continuing(message) + kKeepItSafe;
  } catch (...) {
    return continuing(async::failureMessage(failure)) + kKeepItSafe;
  }
}

// Goes through the edits one at a time in their kept order, because a later one may build on an
// earlier one. With "a" stored, an edit from "a" to "b" is stored first; one from "b" to "c" then
// finds its base in place and is stored too. A failure stays with its own line and does not stop
// the others.
QCoro::Task<void> KeptEditsWaiting::arrive(std::shared_ptr<ProjectSession> session, std::vector<KeptEdit> edits) {
  const auto self = retain();
  const QString projectId = session->manifest().projectId();
  const std::vector<KeptEditKind> kinds = ref().read(keptEditKindsProvider);
  const QString folder = ref().read(keptEditsFolderProvider);
  const Clock* clock = ref().read(projectClockProvider);
  std::vector<WaitingKeptEdit> waiting;
  // What each target stores after the edits before it took their place.
  std::map<QString, std::optional<QString>> latest;
  for (const KeptEdit& edit : edits) {
    const KeptEditKind* kind = kindOf(kinds, edit.target);
    WaitingKeptEdit line;
    line.id = m_nextId++;
    line.projectId = projectId;
    line.target = edit.target;
    line.text = edit.text;
    line.base = edit.base;
    line.replaced = edit.replaced;
    line.label = QStringLiteral("Text typed in a part of the app that cannot take it back");
    if (kind == nullptr) {
      waiting.push_back(std::move(line));
      continue;
    }
    line.storable = static_cast<bool>(kind->store);
    line.openable = static_cast<bool>(kind->open);
    try {
      if (kind->describe) line.label = kind->describe(*session, edit.target);
      const Ref through = ref();
      const std::optional<QString> stored = co_await kind->read(through, session, edit.target);
      line.gone = !stored.has_value();
      line.current = stored;
      latest[edit.target] = stored;
      const DateTime now = clock->now();
      // This holds for a replaced text as well: once the target stores the same words, there is
      // nothing left to choose.
      if (stored && *stored == edit.text) {
        // Already where it belongs.
        co_await KeptEdits::forget(folder, projectId, edit, now);
        continue;
      }
      // An edit without a known base waits, since nothing shows whether the target changed
      // meanwhile.
      if (stored && !edit.replaced && edit.base && *stored == *edit.base && line.storable) {
        // Nothing changed the target since the edit began: it takes the edit.
        co_await kind->store(through, session, edit.target, edit.text);
        // Noted before the record is rewritten, which may raise: the line then waits, but shows
        // the text that was just stored as its current one.
        latest[edit.target] = edit.text;
        co_await KeptEdits::forget(folder, projectId, edit, now);
        continue;
      }
    } catch (...) {
      line.failure = keptEditFailureText(std::current_exception());
    }
    waiting.push_back(std::move(line));
  }
  // A later edit may have changed a target after an earlier line read it. If the first line saw
  // "a" and the second edit then stored "b", the first must show "b", or `store` would refuse it
  // as changed. Lines that read nothing stay without a current text.
  for (WaitingKeptEdit& line : waiting) {
    if (const auto found = latest.find(line.target); found != latest.end() && line.current) line.current = found->second;
  }
  if (!mounted()) co_return;
  setState(std::move(waiting));
}

// Hands out a copy, because the state can be replaced while a caller awaits.
std::optional<WaitingKeptEdit> KeptEditsWaiting::find(int id) const {
  const std::vector<WaitingKeptEdit> lines = state();
  const auto found = std::find_if(lines.begin(), lines.end(), [id](const WaitingKeptEdit& line) { return line.id == id; });
  if (found == lines.end()) return std::nullopt;
  return *found;
}

void KeptEditsWaiting::remove(int id) {
  std::vector<WaitingKeptEdit> lines = state();
  std::erase_if(lines, [id](const WaitingKeptEdit& line) { return line.id == id; });
  setState(std::move(lines));
}

// Without a `current` the line keeps the text it showed, and a line once marked gone stays so.
void KeptEditsWaiting::setFailure(int id, const QString& failure, std::optional<QString> current, bool gone) {
  if (!mounted()) return;
  std::vector<WaitingKeptEdit> lines = state();
  for (WaitingKeptEdit& each : lines) {
    if (each.id != id) continue;
    each.failure = failure;
    if (current) each.current = current;
    each.gone = each.gone || gone;
  }
  setState(std::move(lines));
}

namespace {

// `forget` matches on target, text and `replaced`, so all three must be carried over exactly; the
// base plays no part in the match.
KeptEdit keptEditOf(const WaitingKeptEdit& line) { return KeptEdit{line.target, line.text, line.base, line.replaced}; }

}  // namespace

// Puts a line's text in place at the user's request. The order protects both texts: the target is
// read again, its old text goes into the record, the new text is stored, and only then is the edit
// forgotten. A failure is shown on the line and also raised to the caller; an unknown id does
// nothing.
QCoro::Task<void> KeptEditsWaiting::store(int id) {
  const auto self = retain();
  const std::optional<WaitingKeptEdit> line = find(id);
  if (!line) co_return;
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(ref());
  const std::vector<KeptEditKind> kinds = ref().read(keptEditKindsProvider);
  const KeptEditKind* kind = kindOf(kinds, line->target);
  const QString folder = ref().read(keptEditsFolderProvider);
  const Clock* clock = ref().read(projectClockProvider);
  std::optional<KeptEdit> replaced;
  // These live outside the try so that a refusal can still pass on what was read.
  std::optional<QString> current;
  bool gone = false;
  std::exception_ptr failure;
  try {
    if (!session || session->manifest().projectId() != line->projectId) {
      throw KeptEditRefusal(QStringLiteral("its project is not open. Open it, then choose again."));
    }
    if (kind == nullptr || !kind->store || line->gone) {
      throw KeptEditRefusal(QStringLiteral("nothing here can put it in place. Copy the text to keep it."));
    }
    const Ref through = ref();
    current = co_await kind->read(through, session, line->target);
    if (!current) {
      gone = true;
      throw KeptEditRefusal(QStringLiteral("it no longer exists. Copy the text to keep it."));
    }
    // No click replaces a text the user has not seen.
    if (current != line->current) {
      // A line whose first read failed has no current text and is refused here too. `setFailure`
      // then shows the text just read, so a second click passes if the target still holds it.
      throw KeptEditRefusal(QStringLiteral("it changed since it was shown; what it holds now is shown as its current "
                                           "text. Look at both, then choose again."));
    }
    // Written before the store, so a kill between the two leaves the old text in the record. If it
    // cannot be written, the store is not tried. An empty or identical text needs no copy.
    if (!current->isEmpty() && *current != line->text) {
      replaced = KeptEdit{line->target, *current, std::nullopt, true};
      co_await KeptEdits::add(folder, line->projectId, session->manifest().name(), *replaced, clock->now());
    }
    try {
      co_await kind->store(through, session, line->target, line->text);
    } catch (...) {
      // Carried out of the handler because C++ allows no `co_await` inside one, and the clean-up
      // below has to wait.
      failure = std::current_exception();
    }
    if (failure && replaced) {
      // Nothing was replaced: the held copy goes again.
      try {
        co_await KeptEdits::forget(folder, line->projectId, *replaced, clock->now());
      } catch (...) {
      }
    }
    if (failure) std::rethrow_exception(failure);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    setFailure(id, keptEditFailureText(failure), current, gone);
    std::rethrow_exception(failure);
  }
  // Stored: the record may let it go, and a failure to rewrite it only
  // leaves the edit to be offered again.
  try {
    co_await KeptEdits::forget(folder, line->projectId, keptEditOf(*line), clock->now());
  } catch (...) {
    async::reportUnhandledError(std::current_exception());
  }
  if (!mounted()) co_return;
  // Read afresh, since other calls may have changed the lines during the awaits.
  std::vector<WaitingKeptEdit> lines = state();
  std::erase_if(lines, [id](const WaitingKeptEdit& each) { return each.id == id; });
  for (WaitingKeptEdit& each : lines) {
    // The other texts of the target are now shown beside the stored one.
    if (each.target == line->target && !each.gone) each.current = line->text;
  }
  // The old text becomes a line of its own, so the choice can be undone. Storing "new" over "old"
  // leaves a line with text "old" and current "new"; storing that line swaps them back and holds
  // "new" in turn.
  if (replaced) {
    WaitingKeptEdit held = *line;
    held.id = m_nextId++;
    held.text = replaced->text;
    held.base = std::nullopt;
    held.replaced = true;
    held.current = line->text;
    held.failure.clear();
    lines.push_back(std::move(held));
  }
  setState(std::move(lines));
}

QCoro::Task<void> KeptEditsWaiting::drop(int id) {
  const auto self = retain();
  const std::optional<WaitingKeptEdit> line = find(id);
  if (!line) co_return;
  const QString folder = ref().read(keptEditsFolderProvider);
  const DateTime now = ref().read(projectClockProvider)->now();
  // The record goes first: if rewriting it raises, the line stays and the edit can be dropped
  // again. The project need not be open for this.
  co_await KeptEdits::forget(folder, line->projectId, keptEditOf(*line), now);
  if (mounted()) remove(id);
}

// False when the line is unknown or gone, its project is not the open one, or its kind cannot open
// it; otherwise the kind's own answer. The line and its record stay as they are.
bool KeptEditsWaiting::open(int id) {
  const std::optional<WaitingKeptEdit> line = find(id);
  if (!line || line->gone) return false;
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(ref());
  if (!session || session->manifest().projectId() != line->projectId) return false;
  const std::vector<KeptEditKind> kinds = ref().read(keptEditKindsProvider);
  const KeptEditKind* kind = kindOf(kinds, line->target);
  if (kind == nullptr || !kind->open) return false;
  return kind->open(ref(), *session, line->target);
}

}  // namespace zelk
