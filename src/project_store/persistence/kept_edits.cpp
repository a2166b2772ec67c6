#include "project_store/persistence/kept_edits.h"

#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/project_session.h"

#include <QLoggingCategory>

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelk {

namespace {

Q_LOGGING_CATEGORY(keptEditsLog, "zelk.kept-edits")

const QString kKeptRecordSuffix = QStringLiteral(".json");

std::mutex& readPauseMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void()>& readPause() {
  static std::function<void()> pause;
  return pause;
}

void pauseInRead() {
  std::function<void()> pause;
  {
    const std::lock_guard lock(readPauseMutex());
    pause = readPause();
  }
  if (pause) pause();
}

// Any thread: only the file is touched.
std::optional<KeptEditsRecord> readKeptRecord(const QString& file) {
  try {
    QByteArray bytes;
    try {
      bytes = fs::readFileInside(paths::dirName(file), file, KeptEdits::kMaxRecordBytes);
    } catch (const fs::UnusableFileException& error) {
      qCWarning(keptEditsLog).noquote() << "A kept-edits record was left unread:" << error.userMessage();
      return std::nullopt;
    }
    pauseInRead();
    const Json json = parseJson(bytes);
    if (!json.is_object()) return std::nullopt;
    const auto id = json.find("projectId");
    const auto name = json.find("projectName");
    const auto edits = json.find("edits");
    if (id == json.end() || !id->is_string() || edits == json.end() || !edits->is_array()) return std::nullopt;
    KeptEditsRecord record;
    record.projectId = toQString(id->get<std::string>());
    if (name != json.end() && name->is_string()) record.projectName = toQString(name->get<std::string>());
    for (const Json& edit : *edits) {
      const auto target = edit.find("target");
      const auto text = edit.find("text");
      if (target == edit.end() || !target->is_string() || text == edit.end() || !text->is_string()) return std::nullopt;
      KeptEdit kept{toQString(target->get<std::string>()), toQString(text->get<std::string>()), std::nullopt};
      if (const auto base = edit.find("base"); base != edit.end() && base->is_string()) {
        kept.base = toQString(base->get<std::string>());
      }
      if (const auto replaced = edit.find("replaced"); replaced != edit.end() && replaced->is_boolean()) {
        kept.replaced = replaced->get<bool>();
      }
      record.edits.push_back(std::move(kept));
    }
    return record;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void writeKeptRecord(const QString& file, const KeptEditsRecord& record, const DateTime& now) {
  Json edits = Json::array();
  for (const KeptEdit& kept : record.edits) {
    Json edit = Json::object();
    edit["target"] = toStd(kept.target);
    edit["text"] = toStd(kept.text);
    if (kept.base) edit["base"] = toStd(*kept.base);
    if (kept.replaced) edit["replaced"] = true;
    edits.push_back(std::move(edit));
  }
  Json json = Json::object();
  json["projectId"] = toStd(record.projectId);
  json["projectName"] = toStd(record.projectName);
  json["keptAt"] = toStd(now.toUtc().toIso8601String());
  json["edits"] = std::move(edits);
  const QString temporary = file + QStringLiteral(".tmp");
  fs::createDirectories(paths::dirName(file));
  fs::writeFileSynced(temporary, QByteArray::fromStdString(toCompactJson(json)));
  fs::renamePath(temporary, file);
  fs::syncDirectory(paths::dirName(file));
}

bool sameText(const KeptEdit& a, const KeptEdit& b) {
  return a.target == b.target && a.text == b.text && a.replaced == b.replaced;
}

// A text already in the record is not kept twice (a second forced end
// before the open took the first record back keeps the same held text).
void appendNew(std::vector<KeptEdit>& edits, KeptEdit edit) {
  const bool known =
      std::any_of(edits.begin(), edits.end(), [&edit](const KeptEdit& each) { return sameText(each, edit); });
  if (!known) edits.push_back(std::move(edit));
}

// Any thread. The project's own record, then every record filed under
// another name that names the project (a copied state folder, a renamed
// one): their files, to remove once their edits are in the own record.
struct GatheredRecord {
  std::optional<KeptEditsRecord> record;
  QStringList strays;
};

GatheredRecord gatherRecord(const QString& folder, const QString& file, const QString& projectId) {
  GatheredRecord gathered;
  if (fs::exists(file)) {
    gathered.record = readKeptRecord(file);
    // An unreadable record, or another project's in this one's place, stays
    // for people to read, and nothing is written over it.
    if (!gathered.record || gathered.record->projectId != projectId) {
      gathered.record.reset();
      return gathered;
    }
  }
  if (!fs::isDirectory(folder)) return gathered;
  try {
    for (const DirectEntry& entry : listDirectEntries(folder)) {
      if (entry.kind != DirectEntry::Kind::file || !entry.name.endsWith(kKeptRecordSuffix)) continue;
      if (paths::join(folder, entry.name) == file) continue;
      std::optional<KeptEditsRecord> stray = readKeptRecord(entry.path);
      if (!stray || stray->projectId != projectId) continue;
      if (!gathered.record) gathered.record = KeptEditsRecord{projectId, stray->projectName, {}};
      for (KeptEdit& edit : stray->edits) appendNew(gathered.record->edits, std::move(edit));
      gathered.strays << entry.path;
    }
  } catch (const FileSystemException&) {
  }
  return gathered;
}

}  // namespace

void KeptEdits::setRecordReadPauseForTesting(std::function<void()> pause) {
  const std::lock_guard lock(readPauseMutex());
  readPause() = std::move(pause);
}

QString KeptEdits::recordFileOf(const QString& folder, const QString& projectId) {
  return paths::join(folder, sha256Hex(projectId.toUtf8()).left(16) + kKeptRecordSuffix);
}

void KeptEdits::keep(const ProjectSession& session, const QString& folder, const DateTime& now) {
  const std::vector<std::pair<QString, QString>> texts = session.unsavedTexts();
  if (texts.empty()) return;
  const ProjectPackage& package = session.package();
  const QString stagedAt = now.toUtc().toIso8601String();
  for (const auto& [target, text] : texts) {
    try {
      if (target.startsWith(kSceneDraftPrefix)) {
        DurableDraftJournal::stageNow(package.recoveryDirectory() + QStringLiteral("/draft-journal"), package.root(),
                                      target.mid(kSceneDraftPrefix.size()), text, stagedAt);
      } else if (session.journaledEdit(target)) {
        // The edit journal's write of this text may still be under way: its
        // entry is brought up to the text kept here, so the next open finds
        // one text, not an older one beside it.
        DurableDraftJournal::stageNow(ProjectSession::editJournalFolder(package), package.root(), target, text,
                                      stagedAt, session.unsavedBase(target));
      }
    } catch (const std::exception&) {
      // The record below still holds it.
    }
  }
  if (folder.isEmpty()) return;
  const QString projectId = session.manifest().projectId();
  const QString file = recordFileOf(folder, projectId);
  KeptEditsRecord record{projectId, session.manifest().name(), {}};
  if (std::optional<KeptEditsRecord> earlier = readKeptRecord(file); earlier && earlier->projectId == projectId) {
    record.edits = std::move(earlier->edits);
  }
  for (const auto& [target, text] : texts) {
    appendNew(record.edits, KeptEdit{target, text, session.unsavedBase(target)});
  }
  try {
    writeKeptRecord(file, record, now);
  } catch (const std::exception&) {
    // Nowhere left to write: the journal's copy is all there is.
  }
}

// Closures are named throughout: g++ 12 destroys one built inside a
// co_await twice.
QCoro::Task<std::vector<KeptEditsRecord>> KeptEdits::list(QString folder) {
  auto read = [folder] {
    std::vector<KeptEditsRecord> records;
    if (folder.isEmpty() || !fs::isDirectory(folder)) return records;
    try {
      for (const DirectEntry& entry : listDirectEntries(folder)) {
        if (entry.kind != DirectEntry::Kind::file || !entry.name.endsWith(kKeptRecordSuffix)) continue;
        if (std::optional<KeptEditsRecord> record = readKeptRecord(entry.path)) records.push_back(std::move(*record));
      }
    } catch (const FileSystemException&) {
    }
    std::sort(records.begin(), records.end(),
              [](const KeptEditsRecord& a, const KeptEditsRecord& b) { return a.projectName < b.projectName; });
    return records;
  };
  co_return co_await async::runOnWorker(std::move(read), async::WorkerLane::keptRecords);
}

QCoro::Task<std::vector<KeptEdit>> KeptEdits::takeBack(std::shared_ptr<ProjectSession> session, QString folder,
                                                       DateTime now) {
  std::vector<KeptEdit> waiting;
  // What a kill left in the edit journal joins the record, out of reach of
  // the journal's next writes, and waits as every kept edit does.
  DurableDraftJournal journal(ProjectSession::editJournalFolder(session->package()), session->package().root());
  std::vector<PendingDraftEntry> journaled;
  try {
    journaled = co_await journal.pendingEntries();
  } catch (const std::exception& error) {
    qCWarning(keptEditsLog).noquote() << "The edit journal was left unread:" << QString::fromUtf8(error.what());
  }
  std::erase_if(journaled, [](const PendingDraftEntry& entry) { return entry.corrupt; });
  std::vector<KeptEdit> fromJournal;
  for (const PendingDraftEntry& entry : journaled) fromJournal.push_back({entry.sceneId, entry.content, entry.base});
  // With nowhere to move them, they stay in the journal and are offered from there.
  if (folder.isEmpty()) co_return fromJournal;
  const QString projectId = session->manifest().projectId();
  const QString file = recordFileOf(folder, projectId);
  auto read = [folder, file, projectId] { return gatherRecord(folder, file, projectId); };
  GatheredRecord gathered = co_await async::runOnWorker(std::move(read), async::WorkerLane::keptRecords);
  if (!fromJournal.empty()) {
    // A record that cannot be read (or is another project's) is not
    // written over: the journal keeps its entries and they are offered
    // from there.
    if (!gathered.record && fs::exists(file)) co_return fromJournal;
    KeptEditsRecord joined =
        gathered.record ? *gathered.record : KeptEditsRecord{projectId, session->manifest().name(), {}};
    for (const KeptEdit& edit : fromJournal) appendNew(joined.edits, edit);
    auto write = [file, joined, now] { writeKeptRecord(file, joined, now); };
    co_await async::runOnWorker(std::move(write), async::WorkerLane::keptRecords);
    // The record holds them now; an entry that outlives this (a failed
    // removal) is found there again and not added twice.
    for (const PendingDraftEntry& entry : journaled) {
      try {
        co_await journal.acknowledge(entry.sceneId, entry.content);
      } catch (const std::exception&) {
      }
    }
    gathered.record = std::move(joined);
  }
  if (!gathered.record) co_return waiting;
  const KeptEditsRecord& record = *gathered.record;
  const ProjectPackage& package = session->package();
  // Each draft's entry is flushed: on the records' thread, out of the
  // typed words' way. No editor shows the project before this returns, so
  // no stage of its scenes can land meanwhile.
  auto stageDrafts = [folder = package.recoveryDirectory() + QStringLiteral("/draft-journal"), root = package.root(),
                      edits = record.edits, stagedAt = now.toUtc().toIso8601String()] {
    std::vector<KeptEdit> left;
    for (const KeptEdit& edit : edits) {
      if (!edit.target.startsWith(kSceneDraftPrefix)) {
        left.push_back(edit);
        continue;
      }
      try {
        DurableDraftJournal::stageNow(folder, root, edit.target.mid(kSceneDraftPrefix.size()), edit.text, stagedAt);
      } catch (const std::exception&) {
        // Waits with the others: held by the session, a draft no editor
        // takes back (a scene gone, an id no file name holds) would stop
        // every close.
        left.push_back(edit);
      }
    }
    return left;
  };
  waiting = co_await async::runOnWorker(std::move(stageDrafts), async::WorkerLane::keptRecords);
  if (waiting.size() == record.edits.size() && gathered.strays.isEmpty()) co_return waiting;
  const KeptEditsRecord left{record.projectId, record.projectName, waiting};
  const QStringList strays = gathered.strays;
  // The own record first: a crash before the strays go leaves their edits
  // twice on disk, which the next open reads as once.
  auto write = [file, left, strays, now] {
    if (left.edits.empty()) {
      fs::removeFileQuietly(file);
    } else {
      writeKeptRecord(file, left, now);
    }
    for (const QString& stray : strays) fs::removeFileQuietly(stray);
    if (!strays.isEmpty()) fs::syncDirectory(paths::dirName(file));
  };
  co_await async::runOnWorker(std::move(write), async::WorkerLane::keptRecords);
  co_return waiting;
}

QCoro::Task<void> KeptEdits::forget(QString folder, QString projectId, KeptEdit edit, DateTime now) {
  if (folder.isEmpty()) co_return;
  const QString file = recordFileOf(folder, projectId);
  auto write = [file, projectId, edit, now] {
    std::optional<KeptEditsRecord> record = readKeptRecord(file);
    if (!record || record->projectId != projectId) return;
    const auto found = std::find_if(record->edits.begin(), record->edits.end(),
                                    [&edit](const KeptEdit& each) { return sameText(each, edit); });
    if (found == record->edits.end()) return;
    record->edits.erase(found);
    if (record->edits.empty()) {
      fs::removeFile(file);
      fs::syncDirectory(paths::dirName(file));
    } else {
      writeKeptRecord(file, *record, now);
    }
  };
  co_await async::runOnWorker(std::move(write), async::WorkerLane::keptRecords);
}

QCoro::Task<void> KeptEdits::add(QString folder, QString projectId, QString projectName, KeptEdit edit,
                                 DateTime now) {
  if (folder.isEmpty()) throw StateError(QStringLiteral("There is no folder to keep the text in."));
  const QString file = recordFileOf(folder, projectId);
  auto write = [file, projectId, projectName, edit, now] {
    KeptEditsRecord record{projectId, projectName, {}};
    if (fs::exists(file)) {
      std::optional<KeptEditsRecord> earlier = readKeptRecord(file);
      // Never over a record that could not be read: it stays for people.
      if (!earlier || earlier->projectId != projectId) {
        throw StateError(QStringLiteral("The record of kept edits could not be read."));
      }
      record = std::move(*earlier);
    }
    appendNew(record.edits, edit);
    writeKeptRecord(file, record, now);
  };
  co_await async::runOnWorker(std::move(write), async::WorkerLane::keptRecords);
}

}  // namespace zelk
