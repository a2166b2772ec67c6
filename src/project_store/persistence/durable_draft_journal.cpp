#include "project_store/persistence/durable_draft_journal.h"

#include "core/async/completer.h"
#include "core/async/delay.h"
#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/platform/timer_source.h"
#include "core/time/clock.h"
#include "core/time/date_time.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace zelk {

struct DurableDraftJournal::State {
  QString folder;
  QString packageRoot;
  const Clock* clock;
  TimerSource* timers;
  RenameFile rename;  // empty: renamed inside the package
  bool closed = false;
  std::map<std::uint64_t, SharedFuture<void>> inFlight;
  std::uint64_t nextFlightId = 0;
  bool swept = false;
};

namespace {

using State = DurableDraftJournal::State;
using StatePtr = std::shared_ptr<State>;

const QString kEntrySuffix = QStringLiteral(".json");
const QString kTemporarySuffix = QStringLiteral(".json.tmp");

// Ids that differ only in replaced characters would share one safe id, so a
// short hash of the id keeps their entries apart. An id without replaced
// characters keeps the bare safe id; the name of every entry file is thus an
// id that leads back to that file.
QString entryBaseNameOf(const QString& sceneId) {
  const QString safe = DurableDraftJournal::safeSceneId(sceneId);
  if (safe == sceneId) return safe;
  return safe + QLatin1Char('-') + sha256Hex(sceneId.toUtf8()).left(8);
}

QString entryPathOf(const QString& folder, const QString& sceneId) {
  return paths::join(folder, entryBaseNameOf(sceneId) + kEntrySuffix);
}

// Entries of ids with replaced characters were once named by the bare safe
// id, which is also the entry name of the scene whose id that safe id is.
std::optional<QString> formerEntryNameOf(const QString& sceneId) {
  const QString safe = DurableDraftJournal::safeSceneId(sceneId);
  if (safe == sceneId) return std::nullopt;
  return safe + kEntrySuffix;
}

std::optional<QString> formerEntryPathOf(const QString& folder, const QString& sceneId) {
  const std::optional<QString> name = formerEntryNameOf(sceneId);
  if (!name) return std::nullopt;
  return paths::join(folder, *name);
}

// Through a journal folder that is a link, or a link on its way from the
// package, unsaved scene text would be written, read and deleted wherever it
// leads, out of the package included.
void refuseLinkedFolder(const QString& packageRoot, const QString& folder) {
  fs::refuseLinksOnTheWay(packageRoot, folder);
}

struct StoredEntry {
  QString sceneId;
  QString content;
  std::optional<QString> base;
  std::optional<QString> stagedAt;
};

std::optional<StoredEntry> decodeEntry(const QByteArray& text) {
  try {
    const Json value = parseJson(text);
    if (!value.is_object()) return std::nullopt;
    const auto sceneId = value.find("sceneId");
    const auto content = value.find("content");
    const auto stagedAt = value.find("stagedAt");
    const bool readable = sceneId != value.end() && sceneId->is_string() && !sceneId->get<std::string>().empty() &&
                          content != value.end() && content->is_string() &&
                          (stagedAt == value.end() || stagedAt->is_string());
    if (!readable) return std::nullopt;
    StoredEntry entry{toQString(sceneId->get<std::string>()), toQString(content->get<std::string>()), std::nullopt,
                      std::nullopt};
    if (const auto base = value.find("base"); base != value.end() && base->is_string()) {
      entry.base = toQString(base->get<std::string>());
    }
    if (stagedAt != value.end()) entry.stagedAt = toQString(stagedAt->get<std::string>());
    return entry;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<StoredEntry> readStoredEntry(const QString& path) {
  try {
    return decodeEntry(fs::readFileInside(paths::dirName(path), path));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// True when the file under the scene's former name provably holds this
// scene's text (and `content`, when given). Anything else there may be
// another scene's entry and is never touched.
bool formerEntryHolds(const QString& path, const QString& sceneId, const std::optional<QString>& content) {
  const std::optional<StoredEntry> stored = readStoredEntry(path);
  return stored && stored->sceneId == sceneId && (!content || stored->content == *content);
}

// The temporary files the stages of this process work on, from before
// they are written until they are renamed into their entries, whichever
// journal object over the folder staged them. No acknowledgement, sweep or
// set-aside takes one. A forced end's entry (stageNow) overtakes those of
// its scene instead: the stage then drops its file rather than renaming an
// older text over the entry, and ends without a failure. Guarded, as the
// set-aside reads it on a worker.
class StagesInFlight {
 public:
  void begin(const QString& temporary) {
    const std::lock_guard lock(m_mutex);
    m_overtaken.emplace(temporary, false);
  }
  void end(const QString& temporary) {
    const std::lock_guard lock(m_mutex);
    m_overtaken.erase(temporary);
  }
  bool contains(const QString& temporary) const {
    const std::lock_guard lock(m_mutex);
    return m_overtaken.contains(temporary);
  }
  // Every stage whose file is named `<prefix>...`: `<folder>/<entry's base name>.`.
  void overtake(const QString& prefix) {
    const std::lock_guard lock(m_mutex);
    for (auto& [temporary, overtaken] : m_overtaken) {
      if (temporary.startsWith(prefix)) overtaken = true;
    }
  }
  bool overtaken(const QString& temporary) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_overtaken.find(temporary);
    return found != m_overtaken.end() && found->second;
  }

 private:
  mutable std::mutex m_mutex;
  std::map<QString, bool> m_overtaken;
};

StagesInFlight& stagesInFlight() {
  static StagesInFlight* const stages = new StagesInFlight;
  return *stages;
}

// Numbers the temporary files of each folder across the process, so that
// two journal objects over one folder (a screen opened again beside the one
// it replaced) never name a file alike. One number per journal folder the
// process wrote to.
std::uint64_t nextTemporaryNumber(const QString& folder) {
  static std::mutex mutex;
  static auto* const numbers = new std::map<QString, std::uint64_t>;
  const std::lock_guard lock(mutex);
  return ++(*numbers)[folder];
}

// Journal folders this process made without flushing their names: the
// flush threads flush the way to them before an entry inside is called
// flushed.
class UnflushedFolders {
 public:
  void add(const QString& folder) {
    const std::lock_guard lock(m_mutex);
    m_folders.insert(folder);
  }
  bool contains(const QString& folder) const {
    const std::lock_guard lock(m_mutex);
    return m_folders.contains(folder);
  }
  void remove(const QString& folder) {
    const std::lock_guard lock(m_mutex);
    m_folders.erase(folder);
  }

 private:
  mutable std::mutex m_mutex;
  std::set<QString> m_folders;
};

UnflushedFolders& unflushedFolders() {
  static UnflushedFolders* const folders = new UnflushedFolders;
  return *folders;
}

std::int64_t stagedMicroseconds(const std::optional<QString>& stagedAt) {
  if (!stagedAt) return std::numeric_limits<std::int64_t>::min();
  const std::optional<DateTime> parsed = DateTime::tryParse(*stagedAt);
  return parsed ? parsed->microsecondsSinceEpoch() : std::numeric_limits<std::int64_t>::min();
}

// A stage's text is where a kill keeps it once its temporary file is written,
// before the flushes that let it replace the entry; until then the file is
// the scene's newest text. It counts when its name is `<entry's base
// name>.<tag>.<sequence>.json.tmp` and it holds a whole entry of that scene
// (one cut short by a kill or a power cut does not parse).
struct LandedTemporary {
  QString path;
  StoredEntry stored;
  std::int64_t stagedAt = 0;
  QString tag;
  qint64 sequence = 0;

  // Newer than `other`: staged later, or in the same instant later in the
  // same process's order.
  bool newerThan(const LandedTemporary& other) const {
    if (stagedAt != other.stagedAt) return stagedAt > other.stagedAt;
    if (tag != other.tag) return tag > other.tag;
    return sequence > other.sequence;
  }
};

std::optional<LandedTemporary> landedTemporary(const DirectEntry& item) {
  if (item.kind != DirectEntry::Kind::file || !item.name.endsWith(kTemporarySuffix)) return std::nullopt;
  const QStringList parts = item.name.chopped(kTemporarySuffix.size()).split(QLatin1Char('.'));
  if (parts.size() != 3) return std::nullopt;
  bool numbered = false;
  const qint64 sequence = parts[2].toLongLong(&numbered);
  const std::optional<StoredEntry> stored = readStoredEntry(item.path);
  if (!stored || entryBaseNameOf(stored->sceneId) != parts[0]) return std::nullopt;
  return LandedTemporary{item.path, *stored, stagedMicroseconds(stored->stagedAt), parts[1], numbered ? sequence : 0};
}

// Per scene id, its newest landed temporary file in `items`.
std::map<QString, LandedTemporary> newestLandedTemporaries(const std::vector<DirectEntry>& items) {
  std::map<QString, LandedTemporary> newest;
  for (const DirectEntry& item : items) {
    std::optional<LandedTemporary> landed = landedTemporary(item);
    if (!landed) continue;
    const auto found = newest.find(landed->stored.sceneId);
    if (found == newest.end()) {
      newest.emplace(landed->stored.sceneId, std::move(*landed));
    } else if (landed->newerThan(found->second)) {
      found->second = std::move(*landed);
    }
  }
  return newest;
}

// Whether the landed file stands before the scene's entry: staged after it
// (or in the same instant, as it is only renamed into it later).
bool landedBefore(const LandedTemporary& landed, const std::optional<StoredEntry>& entry) {
  return !entry || landed.stagedAt >= stagedMicroseconds(entry->stagedAt);
}

// Another process holding the entry open shows as one of these (Windows
// reports access denied or a sharing violation); it is worth waiting for.
bool isSharingFailure(const FileSystemException& error) {
  return error.kind() == FileSystemErrorKind::AccessDenied || error.kind() == FileSystemErrorKind::Busy;
}

std::optional<std::int64_t> modificationMicroseconds(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000 + info.st_mtim.tv_nsec / 1000;
}

// Answers false, renaming nothing, once the stage was overtaken (checked
// before each attempt: a forced end may come during the waits).
QCoro::Task<bool> renameWithSharingRetry(StatePtr state, QString temporary, QString entry) {
  constexpr int kAttempts = static_cast<int>(std::size(DurableDraftJournal::kRenameRetryWaitsMs)) + 1;
  for (int attempt = 1;; ++attempt) {
    if (stagesInFlight().overtaken(temporary)) co_return false;
    try {
      if (state->rename) {
        state->rename(temporary, entry);
      } else {
        fs::renameInside(state->packageRoot, temporary, entry);
      }
      co_return true;
    } catch (const FileSystemException& error) {
      if (attempt == kAttempts || !isSharingFailure(error)) throw;
    }
    const int wait = DurableDraftJournal::kRenameRetryWaitsMs[attempt - 1];
    co_await async::delay(std::chrono::milliseconds(wait), *state->timers);
  }
}

QByteArray encodeEntry(const QString& sceneId, const QString& content, const QString& stagedAt,
                       const std::optional<QString>& base) {
  Json entry = Json::object();
  entry["sceneId"] = toStd(sceneId);
  entry["content"] = toStd(content);
  entry["stagedAt"] = toStd(stagedAt);
  if (base) entry["base"] = toStd(*base);
  return QByteArray::fromStdString(toCompactJson(entry));
}

// A stage's place in its scene's order of renames, taken when the stage is
// called: the temporary files are written on workers and may finish in any
// order, but an older text must never land over a newer one.
struct PublishTurn {
  QString entry;
  std::optional<SharedFuture<void>> previous;
  Completer<void> published;
  std::uint64_t id = 0;
};

// Per entry file, the stages of this process not yet past their rename, in
// the order asked, with their texts: every journal object over the folder
// takes its turns here, and an acknowledgement of one text waits for those
// alone. A scene leaves once its last stage is renamed, so this holds only
// the stages in flight. Touched on the thread the journals' steps run on.
struct Unpublished {
  std::uint64_t turn;
  QString content;
  SharedFuture<void> published;
};

std::map<QString, std::vector<Unpublished>>& unpublishedStages() {
  static auto* const stages = new std::map<QString, std::vector<Unpublished>>;
  return *stages;
}

PublishTurn takePublishTurn(const QString& entry, const QString& content) {
  static std::uint64_t lastTurn = 0;
  PublishTurn turn;
  turn.entry = entry;
  turn.id = ++lastTurn;
  std::vector<Unpublished>& stages = unpublishedStages()[entry];
  if (!stages.empty()) turn.previous = stages.back().published;
  stages.push_back({turn.id, content, turn.published.future()});
  return turn;
}

void endPublishTurn(const PublishTurn& turn) {
  if (const auto it = unpublishedStages().find(turn.entry); it != unpublishedStages().end()) {
    std::erase_if(it->second, [&turn](const Unpublished& stage) { return stage.turn == turn.id; });
    if (it->second.empty()) unpublishedStages().erase(it);
  }
  turn.published.complete();
}

// Renames of one scene run one at a time in the order the stages were
// called; a failed write or rename does not hold up later ones.
QCoro::Task<void> publishInOrder(StatePtr state, PublishTurn turn, QString sceneId, QString temporary, QString entry,
                                 std::exception_ptr writeFailure) {
  if (turn.previous) {
    try {
      co_await *turn.previous;
    } catch (...) {
    }
  }
  std::exception_ptr failure = writeFailure;
  bool renamed = false;
  // Overtaken, the text is older than the entry a forced end wrote (which
  // may have taken its file, failing its flush): it is dropped, not renamed.
  if (failure && stagesInFlight().overtaken(temporary)) failure = nullptr;
  if (!failure) {
    try {
      renamed = co_await renameWithSharingRetry(state, temporary, entry);
      if (renamed) {
        // Until the folder is flushed a power loss may undo the rename, and
        // the temporary file holding the text is swept later.
        auto flushFolder = [folder = state->folder] { fs::syncDirectory(folder); };
        co_await async::runOnWorker(std::move(flushFolder), async::WorkerLane::journalFlushes);
      } else {
        fs::removeFileInsideQuietly(state->packageRoot, temporary);
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (renamed && !failure) {
    // The new entry supersedes text the scene left under its former name.
    const std::optional<QString> former = formerEntryPathOf(state->folder, sceneId);
    if (former && formerEntryHolds(*former, sceneId, std::nullopt)) {
      try {
        fs::removeFileInside(state->packageRoot, *former);
      } catch (const FileSystemException&) {
        // Still listed only behind the newer entry; acknowledging removes it.
      }
    }
  }
  endPublishTurn(turn);
  if (failure) std::rethrow_exception(failure);
}

// Typing never waits for the disk: the entry's text is encoded and written
// to its temporary file on a worker of the words, handed only what it
// writes, and is where a kill keeps it once that returns (`landed`). The
// flushes that let it replace the entry, which on a disk shared with other
// writers wait behind theirs, follow on the journals' flush thread.
QCoro::Task<void> stageUntracked(StatePtr state, QString sceneId, QString content, std::optional<QString> base,
                                 std::optional<Completer<void>> landed) {
  const std::uint64_t sequence = nextTemporaryNumber(state->folder);
  const QString baseName = entryBaseNameOf(sceneId);
  const QString folder = state->folder;
  const QString packageRoot = state->packageRoot;
  const QString temporary =
      paths::join(folder, baseName + QLatin1Char('.') + DurableDraftJournal::instanceTag() + QLatin1Char('.') +
                              QString::number(sequence) + kTemporarySuffix);
  const QString stagedAt = state->clock->now().toUtc().toIso8601String();
  const QString entry = paths::join(folder, baseName + kEntrySuffix);
  PublishTurn turn = takePublishTurn(entry, content);
  stagesInFlight().begin(temporary);
  // Each step opens the folders from the package down without following a
  // link, so one swapped in after a check is not written through either.
  // A folder made here has its name flushed on the flush threads, noted
  // before it is made so that no stage finding it made can miss the note.
  auto write = [folder, packageRoot, temporary, sceneId, content, stagedAt, base] {
    if (!fs::isFolderInside(packageRoot, folder)) unflushedFolders().add(folder);
    fs::createFoldersInsideUnflushed(packageRoot, folder);
    fs::writeUnflushedFileInside(packageRoot, temporary, encodeEntry(sceneId, content, stagedAt, base));
  };
  std::exception_ptr writeFailure;
  try {
    co_await async::runOnWorker(std::move(write), async::WorkerLane::words);
  } catch (...) {
    writeFailure = std::current_exception();
  }
  if (landed) {
    if (writeFailure) {
      landed->completeError(writeFailure);
    } else {
      landed->complete();
    }
  }
  if (!writeFailure) {
    auto flush = [packageRoot, folder, temporary] {
      fs::flushFileInside(packageRoot, temporary);
      if (unflushedFolders().contains(folder)) {
        fs::flushFoldersOnTheWay(packageRoot, folder);
        unflushedFolders().remove(folder);
      }
    };
    try {
      co_await async::runOnWorker(std::move(flush), async::WorkerLane::journalFlushes);
    } catch (...) {
      writeFailure = std::current_exception();
    }
  }
  std::exception_ptr failure;
  try {
    co_await publishInOrder(state, std::move(turn), sceneId, temporary, entry, writeFailure);
  } catch (...) {
    failure = std::current_exception();
  }
  stagesInFlight().end(temporary);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> stageTracked(StatePtr state, QString sceneId, QString content, bool cleared,
                               std::optional<QString> base, std::optional<Completer<void>> landed) {
  try {
    if (!cleared && content.trimmed().isEmpty()) {
      throw ArgumentError(QStringLiteral("journal content must not be blank"));
    }
    if (cleared && !content.trimmed().isEmpty()) throw ArgumentError(QStringLiteral("journal content must be blank"));
    if (state->closed) throw StateError(QStringLiteral("journal is closed"));
  } catch (...) {
    if (landed) landed->completeError(std::current_exception());
    throw;
  }
  // Registered before the first wait, so close() cannot miss this stage.
  Completer<void> finished;
  const std::uint64_t flightId = ++state->nextFlightId;
  state->inFlight.emplace(flightId, finished.future());
  std::exception_ptr failure;
  try {
    co_await stageUntracked(state, std::move(sceneId), std::move(content), std::move(base), std::move(landed));
  } catch (...) {
    failure = std::current_exception();
  }
  state->inFlight.erase(flightId);
  finished.complete();
  if (failure) std::rethrow_exception(failure);
}

// Leaves anything that is not provably the acknowledged text: a newer stage
// must never be lost to an older acknowledgement.
bool entryHolds(const QString& entry, const QString& content) {
  try {
    const Json value = parseJson(fs::readFileInside(paths::dirName(entry), entry));
    if (!value.is_object()) return false;
    const auto stored = value.find("content");
    return stored != value.end() && stored->is_string() && toQString(stored->get<std::string>()) == content;
  } catch (const std::exception&) {
    return false;
  }
}

QCoro::Task<void> acknowledgeEntry(StatePtr state, QString sceneId, std::optional<QString> content) {
  // After the renames of the scene's stages asked before it that could leave
  // what this removes: one that came after would leave its entry behind. With
  // `content`, only the stages of that text: a newer text's rename puts an
  // entry there that this leaves alone anyway, and a save that finished does
  // not wait for the flushes of the text typed since.
  std::optional<SharedFuture<void>> published;
  if (const auto stages = unpublishedStages().find(entryPathOf(state->folder, sceneId));
      stages != unpublishedStages().end()) {
    // Renames end in the order asked: the last stage (of the text) covers the earlier ones.
    for (auto stage = stages->second.rbegin(); stage != stages->second.rend(); ++stage) {
      if (!content || stage->content == *content) {
        published = stage->published;
        break;
      }
    }
  }
  if (published) co_await *published;
  refuseLinkedFolder(state->packageRoot, state->folder);
  const QString entry = entryPathOf(state->folder, sceneId);
  // Texts a kill left landed but unrenamed (a stage of this process still
  // at work is newer than this acknowledgement and never touched): when the
  // newest of them, standing before the entry, is the text acknowledged,
  // everything older of the scene goes with it, the entry included.
  std::vector<LandedTemporary> landed;
  if (fs::isDirectory(state->folder)) {
    for (const DirectEntry& item : listDirectEntries(state->folder)) {
      if (stagesInFlight().contains(item.path)) continue;
      std::optional<LandedTemporary> found = landedTemporary(item);
      if (found && found->stored.sceneId == sceneId) landed.push_back(std::move(*found));
    }
  }
  const auto newest = std::max_element(landed.begin(), landed.end(), [](const auto& a, const auto& b) {
    return b.newerThan(a);
  });
  const bool newestTaken = newest != landed.end() && landedBefore(*newest, readStoredEntry(entry)) &&
                           (!content || newest->stored.content == *content);
  bool acknowledged = false;
  if (fs::exists(entry) && (newestTaken || !content || entryHolds(entry, *content))) {
    fs::removeFileInside(state->packageRoot, entry);
    acknowledged = true;
  }
  for (const LandedTemporary& text : landed) {
    if (newestTaken || !content || text.stored.content == *content) {
      fs::removeFileInside(state->packageRoot, text.path);
    }
  }
  // Text under the former name is older than any entry under the current
  // one, so it goes with the entry it stands behind.
  const std::optional<QString> former = formerEntryPathOf(state->folder, sceneId);
  if (former && fs::exists(*former) && formerEntryHolds(*former, sceneId, acknowledged ? std::nullopt : content)) {
    fs::removeFileInside(state->packageRoot, *former);
  }
  co_return;
}

// Per scene id, the landed temporary file that stands before the scene's
// entry in `folder`: its newest text.
std::map<QString, LandedTemporary> standingTemporaries(const QString& folder, const std::vector<DirectEntry>& items) {
  std::map<QString, LandedTemporary> standing = newestLandedTemporaries(items);
  for (auto it = standing.begin(); it != standing.end();) {
    if (landedBefore(it->second, readStoredEntry(entryPathOf(folder, it->first)))) {
      ++it;
    } else {
      it = standing.erase(it);
    }
  }
  return standing;
}

// Temporary files left by a failed rename or a crash; one that still holds
// its scene's newest text stays until it is taken.
void sweepStaleTemporaryFiles(const State& state, const std::vector<DirectEntry>& items,
                              const std::map<QString, LandedTemporary>& standing) {
  const std::int64_t now = state.clock->now().microsecondsSinceEpoch();
  std::set<QString> kept;
  for (const auto& [sceneId, landed] : standing) kept.insert(landed.path);
  for (const DirectEntry& item : items) {
    if (item.kind != DirectEntry::Kind::file || !item.name.endsWith(kTemporarySuffix)) continue;
    if (kept.contains(item.path) || stagesInFlight().contains(item.path)) continue;
    const auto modified = modificationMicroseconds(item.path);
    if (!modified || now - *modified < DurableDraftJournal::kStaleTemporaryAgeMicroseconds) continue;
    try {
      fs::removeFileInside(state.packageRoot, item.path);
    } catch (const FileSystemException&) {
    }
  }
}

PendingDraftEntry readEntry(const DirectEntry& item) {
  if (const std::optional<StoredEntry> stored = readStoredEntry(item.path)) {
    return {stored->sceneId, stored->content, false, QString(), stored->base};
  }
  return {item.name.chopped(paths::extension(item.name).size()), QString(), true};
}

QCoro::Task<std::vector<PendingDraftEntry>> listPending(StatePtr state) {
  refuseLinkedFolder(state->packageRoot, state->folder);
  if (!fs::isDirectory(state->folder)) co_return std::vector<PendingDraftEntry>{};
  const std::vector<DirectEntry> items = listDirectEntries(state->folder);
  const std::map<QString, LandedTemporary> standing = standingTemporaries(state->folder, items);
  if (!state->swept) {
    // Set first: a sweep whose listing failed is not tried again.
    state->swept = true;
    sweepStaleTemporaryFiles(*state, items, standing);
  }
  std::vector<std::pair<PendingDraftEntry, QString>> found;  // with the file's name
  std::set<QString> underOwnName;
  for (const auto& [sceneId, landed] : standing) underOwnName.insert(sceneId);
  for (const DirectEntry& item : items) {
    if (item.kind != DirectEntry::Kind::file || !item.name.endsWith(kEntrySuffix)) continue;
    PendingDraftEntry entry = readEntry(item);
    if (!entry.corrupt && item.name == entryBaseNameOf(entry.sceneId) + kEntrySuffix) {
      // A text landed after it stands in its place.
      if (standing.contains(entry.sceneId)) continue;
      underOwnName.insert(entry.sceneId);
    }
    found.emplace_back(std::move(entry), item.name);
  }
  for (const auto& [sceneId, landed] : standing) {
    found.emplace_back(PendingDraftEntry{sceneId, landed.stored.content, false, QString(), landed.stored.base},
                       paths::baseName(landed.path));
  }
  std::vector<PendingDraftEntry> entries;
  for (auto& [entry, name] : found) {
    // Older text under the former name, left by a stage cut short after its
    // rename, is not offered beside the newer entry.
    const bool superseded = !entry.corrupt && name == formerEntryNameOf(entry.sceneId) &&
                            underOwnName.contains(entry.sceneId);
    if (!superseded) entries.push_back(std::move(entry));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const PendingDraftEntry& a, const PendingDraftEntry& b) { return a.sceneId < b.sceneId; });
  co_return entries;
}

const QString kKeptFolder = QStringLiteral("kept");

QCoro::Task<void> setAside(StatePtr state) {
  const QString folder = state->folder;
  const QString packageRoot = state->packageRoot;
  refuseLinkedFolder(packageRoot, folder);
  if (!fs::isDirectory(folder)) co_return;
  const QString kept = paths::join(folder, kKeptFolder);
  refuseLinkedFolder(packageRoot, kept);
  const std::vector<DirectEntry> items = listDirectEntries(folder);
  // Nothing is flushed on this thread: the flushes follow on the flush
  // threads, the journal's folder naming the kept folder too.
  auto keep = [packageRoot, kept](const QString& path, const QString& base) {
    fs::createFoldersInsideUnflushed(packageRoot, kept);
    QString target;
    for (int n = 1;; ++n) {
      target = paths::join(kept, base + QLatin1Char('.') + QString::number(n) + kEntrySuffix);
      if (!fs::exists(target)) break;
    }
    fs::renameInside(packageRoot, path, target);
  };
  // The entries move at once, on the thread the stages' renames run on: a
  // stage of this process renamed between the listing and the move would
  // put its text at the entry's name, losing the text listed and setting the
  // live one aside.
  bool moved = false;
  for (const DirectEntry& item : items) {
    if (item.kind != DirectEntry::Kind::file || !item.name.endsWith(kEntrySuffix)) continue;
    keep(item.path, item.name.chopped(kEntrySuffix.size()));
    moved = true;
  }
  // A text a kill left landed but unrenamed is its scene's newest: kept
  // beside the entry, its bytes flushed before its name moves. A stage of
  // this process still at work on its file is not such a text.
  std::vector<std::pair<QString, QString>> landed;  // the file, its entry's base name
  for (const auto& [sceneId, text] : standingTemporaries(folder, items)) {
    if (!stagesInFlight().contains(text.path)) landed.emplace_back(text.path, entryBaseNameOf(sceneId));
  }
  if (!landed.empty()) {
    auto flush = [packageRoot, landed] {
      for (const auto& [path, base] : landed) {
        try {
          fs::flushFileInside(packageRoot, path);
        } catch (const FileSystemException& error) {
          if (error.kind() != FileSystemErrorKind::NotFound) throw;
        }
      }
    };
    co_await async::runOnWorker(std::move(flush), async::WorkerLane::journalFlushes);
    for (const auto& [path, base] : landed) {
      try {
        keep(path, base);
        moved = true;
      } catch (const FileSystemException& error) {
        // Taken meanwhile by an acknowledgement of its text.
        if (error.kind() != FileSystemErrorKind::NotFound) throw;
      }
    }
  }
  if (!moved) co_return;
  // The kept folder first: a power cut between the two flushes leaves an
  // entry in both folders, never in neither.
  auto flushFolders = [kept, folder] {
    fs::syncDirectory(kept);
    fs::syncDirectory(folder);
  };
  co_await async::runOnWorker(std::move(flushFolders), async::WorkerLane::journalFlushes);
}

QCoro::Task<std::vector<PendingDraftEntry>> listKept(StatePtr state) {
  const QString kept = paths::join(state->folder, kKeptFolder);
  refuseLinkedFolder(state->packageRoot, state->folder);
  refuseLinkedFolder(state->packageRoot, kept);
  std::vector<PendingDraftEntry> entries;
  if (!fs::isDirectory(kept)) co_return entries;
  for (const DirectEntry& item : listDirectEntries(kept)) {
    if (item.kind != DirectEntry::Kind::file || !item.name.endsWith(kEntrySuffix)) continue;
    PendingDraftEntry entry = readEntry(item);
    entry.keptFile = item.path;
    entries.push_back(std::move(entry));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const PendingDraftEntry& a, const PendingDraftEntry& b) {
    return a.sceneId < b.sceneId || (a.sceneId == b.sceneId && a.keptFile < b.keptFile);
  });
  co_return entries;
}

QCoro::Task<void> removeKeptEntry(StatePtr state, PendingDraftEntry entry) {
  const QString kept = paths::join(state->folder, kKeptFolder);
  refuseLinkedFolder(state->packageRoot, state->folder);
  refuseLinkedFolder(state->packageRoot, kept);
  // Only a file of the kept folder, whatever the entry claims.
  const QString path = paths::join(kept, paths::baseName(entry.keptFile));
  if (entry.keptFile.isEmpty() || !fs::exists(path)) co_return;
  fs::removeFileInside(state->packageRoot, path);
}

QCoro::Task<void> waitForStages(StatePtr state) {
  while (!state->inFlight.empty()) {
    std::vector<SharedFuture<void>> running;
    for (const auto& [id, finished] : state->inFlight) running.push_back(finished);
    for (const auto& finished : running) {
      try {
        co_await finished;
      } catch (...) {
      }
    }
  }
}

QCoro::Task<void> closeJournal(StatePtr state) {
  state->closed = true;
  co_await waitForStages(state);
}

}  // namespace

DurableDraftJournal::DurableDraftJournal(QString folder)
    : DurableDraftJournal(std::move(folder), SystemClock::instance(), TimerSource::system()) {}

DurableDraftJournal::DurableDraftJournal(QString folder, QString packageRoot)
    : DurableDraftJournal(std::move(folder)) {
  m_state->packageRoot = std::move(packageRoot);
}

DurableDraftJournal::DurableDraftJournal(QString folder, const Clock& clock, TimerSource& timers, RenameFile rename)
    : m_state(std::make_shared<State>()) {
  m_state->folder = std::move(folder);
  m_state->packageRoot = paths::dirName(m_state->folder);
  m_state->clock = &clock;
  m_state->timers = &timers;
  m_state->rename = std::move(rename);
}

DurableDraftJournal::~DurableDraftJournal() = default;

const QString& DurableDraftJournal::folder() const { return m_state->folder; }

void DurableDraftJournal::stageNow(const QString& folder, const QString& packageRoot, const QString& sceneId,
                                   const QString& content, const QString& stagedAt,
                                   const std::optional<QString>& base) {
  refuseLinkedFolder(packageRoot, folder);
  fs::createFoldersInside(packageRoot, folder);
  const QString baseName = entryBaseNameOf(sceneId);
  const QString temporary =
      paths::join(folder, baseName + QLatin1Char('.') + instanceTag() + QStringLiteral(".now") + kTemporarySuffix);
  fs::writeTemporaryFileInside(packageRoot, temporary, encodeEntry(sceneId, content, stagedAt, base));
  try {
    fs::renameInside(packageRoot, temporary, paths::join(folder, baseName + kEntrySuffix));
  } catch (...) {
    fs::removeFileInsideQuietly(packageRoot, temporary);
    throw;
  }
  // The entry holds the text the end keeps: texts of the scene landed before
  // it, whatever time they name, would stand in its place. The stages of
  // this process still at work on the scene are overtaken first: finding
  // their files gone, they end without renaming anything over this entry.
  stagesInFlight().overtake(paths::join(folder, baseName + QLatin1Char('.')));
  for (const DirectEntry& item : listDirectEntries(folder)) {
    const std::optional<LandedTemporary> landed = landedTemporary(item);
    if (landed && landed->stored.sceneId == sceneId) fs::removeFileInsideQuietly(packageRoot, item.path);
  }
  fs::syncDirectory(folder);
}

QCoro::Task<void> DurableDraftJournal::stage(QString sceneId, QString content, std::optional<QString> base,
                                             std::optional<Completer<void>> landed) {
  return stageTracked(m_state, std::move(sceneId), std::move(content), false, std::move(base), std::move(landed));
}

QCoro::Task<void> DurableDraftJournal::stageCleared(QString sceneId, QString content, std::optional<QString> base,
                                                    std::optional<Completer<void>> landed) {
  return stageTracked(m_state, std::move(sceneId), std::move(content), true, std::move(base), std::move(landed));
}

QCoro::Task<void> DurableDraftJournal::acknowledge(QString sceneId, std::optional<QString> content) {
  return acknowledgeEntry(m_state, std::move(sceneId), std::move(content));
}

QCoro::Task<std::vector<PendingDraftEntry>> DurableDraftJournal::pendingEntries() { return listPending(m_state); }

QCoro::Task<void> DurableDraftJournal::close() { return closeJournal(m_state); }

QCoro::Task<void> DurableDraftJournal::settle() { return waitForStages(m_state); }

QCoro::Task<void> DurableDraftJournal::setAsideEntries() { return setAside(m_state); }

QCoro::Task<std::vector<PendingDraftEntry>> DurableDraftJournal::keptEntries() { return listKept(m_state); }

QCoro::Task<void> DurableDraftJournal::removeKept(PendingDraftEntry entry) {
  return removeKeptEntry(m_state, std::move(entry));
}

QString DurableDraftJournal::safeSceneId(const QString& sceneId) {
  QString safe = sceneId;
  for (QChar& unit : safe) {
    const char16_t c = unit.unicode();
    const bool kept =
        (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
    if (!kept) unit = QLatin1Char('_');
  }
  return safe;
}

QString DurableDraftJournal::instanceTag() {
  static const QString tag = [] {
    const QByteArray bytes = secureRandomBytes(3);
    const auto value = (static_cast<quint32>(static_cast<quint8>(bytes[0])) << 16) |
                       (static_cast<quint32>(static_cast<quint8>(bytes[1])) << 8) | static_cast<quint8>(bytes[2]);
    return QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0'));
  }();
  return tag;
}

}  // namespace zelk
