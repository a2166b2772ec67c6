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
  // Per scene id, the last rename queued; it never completes with an error.
  std::map<QString, SharedFuture<void>> publishChains;
  // Per scene id, the stages not yet past their rename, in the order asked,
  // with their texts: an acknowledgement of one text waits for those alone.
  struct Unpublished {
    std::uint64_t turn;
    QString content;
    SharedFuture<void> published;
  };
  std::map<QString, std::vector<Unpublished>> unpublished;
  std::uint64_t nextTurn = 0;
  std::map<std::uint64_t, SharedFuture<void>> inFlight;
  std::uint64_t nextFlightId = 0;
  std::uint64_t sequence = 0;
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

// Temporary files a stage of this process still works on: written, not yet
// renamed into their entries. No acknowledgement or sweep takes them.
std::set<QString>& temporariesInFlight() {
  static std::set<QString> inFlight;
  return inFlight;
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

QCoro::Task<void> renameWithSharingRetry(StatePtr state, QString temporary, QString entry) {
  constexpr int kAttempts = static_cast<int>(std::size(DurableDraftJournal::kRenameRetryWaitsMs)) + 1;
  for (int attempt = 1;; ++attempt) {
    try {
      if (state->rename) {
        state->rename(temporary, entry);
      } else {
        fs::renameInside(state->packageRoot, temporary, entry);
      }
      co_return;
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
  std::optional<SharedFuture<void>> previous;
  Completer<void> published;
  std::uint64_t id = 0;
};

PublishTurn takePublishTurn(State& state, const QString& sceneId, const QString& content) {
  PublishTurn turn;
  turn.id = ++state.nextTurn;
  if (const auto it = state.publishChains.find(sceneId); it != state.publishChains.end()) turn.previous = it->second;
  state.publishChains.insert_or_assign(sceneId, turn.published.future());
  state.unpublished[sceneId].push_back({turn.id, content, turn.published.future()});
  return turn;
}

void endPublishTurn(State& state, const QString& sceneId, const PublishTurn& turn) {
  if (const auto it = state.unpublished.find(sceneId); it != state.unpublished.end()) {
    std::erase_if(it->second, [&turn](const State::Unpublished& stage) { return stage.turn == turn.id; });
    if (it->second.empty()) state.unpublished.erase(it);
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
  if (!failure) {
    try {
      co_await renameWithSharingRetry(state, temporary, entry);
      // Until the folder is flushed a power loss may undo the rename, and
      // the temporary file holding the text is swept later.
      auto flushFolder = [folder = state->folder] { fs::syncDirectory(folder); };
      co_await async::runOnWorker(std::move(flushFolder), async::WorkerLane::journalFlushes);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (!failure) {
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
  endPublishTurn(*state, sceneId, turn);
  if (failure) std::rethrow_exception(failure);
}

// Typing never waits for the disk: the entry's text is encoded and written
// to its temporary file on a worker of the words, handed only what it
// writes, and is where a kill keeps it once that returns (`landed`). The
// flushes that let it replace the entry, which on a disk shared with other
// writers wait behind theirs, follow on the journals' flush thread.
QCoro::Task<void> stageUntracked(StatePtr state, QString sceneId, QString content, std::optional<QString> base,
                                 std::optional<Completer<void>> landed) {
  const std::uint64_t sequence = ++state->sequence;
  const QString baseName = entryBaseNameOf(sceneId);
  const QString folder = state->folder;
  const QString packageRoot = state->packageRoot;
  const QString temporary =
      paths::join(folder, baseName + QLatin1Char('.') + DurableDraftJournal::instanceTag() + QLatin1Char('.') +
                              QString::number(sequence) + kTemporarySuffix);
  const QString stagedAt = state->clock->now().toUtc().toIso8601String();
  PublishTurn turn = takePublishTurn(*state, sceneId, content);
  temporariesInFlight().insert(temporary);
  // Each step opens the folders from the package down without following a
  // link, so one swapped in after a check is not written through either.
  auto write = [folder, packageRoot, temporary, sceneId, content, stagedAt, base] {
    fs::createFoldersInside(packageRoot, folder);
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
    auto flush = [packageRoot, temporary] { fs::flushFileInside(packageRoot, temporary); };
    try {
      co_await async::runOnWorker(std::move(flush), async::WorkerLane::journalFlushes);
    } catch (...) {
      writeFailure = std::current_exception();
    }
  }
  std::exception_ptr failure;
  try {
    co_await publishInOrder(state, std::move(turn), sceneId, temporary, paths::join(folder, baseName + kEntrySuffix),
                            writeFailure);
  } catch (...) {
    failure = std::current_exception();
  }
  temporariesInFlight().erase(temporary);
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
  if (!content) {
    if (const auto chain = state->publishChains.find(sceneId); chain != state->publishChains.end()) {
      published = chain->second;
    }
  } else if (const auto stages = state->unpublished.find(sceneId); stages != state->unpublished.end()) {
    // Renames end in the order asked: the last stage of the text covers the earlier ones.
    for (auto stage = stages->second.rbegin(); stage != stages->second.rend(); ++stage) {
      if (stage->content == *content) {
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
      if (temporariesInFlight().contains(item.path)) continue;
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
    if (kept.contains(item.path) || temporariesInFlight().contains(item.path)) continue;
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
  // Each move flushed, the kept folder first: a power cut between the two
  // flushes leaves the entry in both folders, never in neither.
  auto move = [folder = state->folder, packageRoot = state->packageRoot, inFlight = temporariesInFlight()] {
    refuseLinkedFolder(packageRoot, folder);
    if (!fs::isDirectory(folder)) return;
    const QString kept = paths::join(folder, kKeptFolder);
    refuseLinkedFolder(packageRoot, kept);
    const std::vector<DirectEntry> items = listDirectEntries(folder);
    auto keep = [&](const QString& path, const QString& base) {
      fs::createFoldersInside(packageRoot, kept);
      QString target;
      for (int n = 1;; ++n) {
        target = paths::join(kept, base + QLatin1Char('.') + QString::number(n) + kEntrySuffix);
        if (!fs::exists(target)) break;
      }
      fs::renameInsideDurably(packageRoot, path, target);
    };
    // A text a kill left landed but unrenamed is its scene's newest: kept
    // beside the entry, its bytes flushed before its name moves.
    for (const auto& [sceneId, landed] : standingTemporaries(folder, items)) {
      if (inFlight.contains(landed.path)) continue;
      fs::flushFileInside(packageRoot, landed.path);
      keep(landed.path, entryBaseNameOf(sceneId));
    }
    for (const DirectEntry& item : items) {
      if (item.kind != DirectEntry::Kind::file || !item.name.endsWith(kEntrySuffix)) continue;
      keep(item.path, item.name.chopped(kEntrySuffix.size()));
    }
  };
  co_await async::runOnWorker(std::move(move), async::WorkerLane::journalFlushes);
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
  // it, whatever time they name, would stand in its place.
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
